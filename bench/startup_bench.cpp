// Process start to the first window painted on screen, measured from outside the program: the
// bench starts the program, watches the X server for a top-level window to be mapped and polls
// its pixels until something is drawn in it, then ends the program. It compares kelvocrm (stored
// settings pointing at a temporary engine instance, so its first window is the login dialog)
// with a minimal Qt program showing a small dialog.
//
// Run under an X server, e.g. xvfb-run -a -s "-screen 0 1280x800x24" bench/startup_bench [runs]
// [program ...]; programs given after the count are measured instead of this build's kelvocrm
// (another build's, for a before-and-after figure from one run).
#include "tests/support/TempEngineDatabase.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct XcbDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbDeleter>;

// True when the window shows more than two colours, i.e. the program has painted into it.
bool Painted(xcb_connection_t* c, xcb_window_t window) {
    auto geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!geometry)
        return false;
    auto image = std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)>(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0U),
                            nullptr),
        &std::free);
    if (!image)
        return false;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    const int count = xcb_get_image_data_length(image.get()) / 4;
    std::set<uint32_t> colours;
    for (int i = 0; i < count && colours.size() <= 2; ++i)
        colours.insert(pixels[i] & 0xFFFFFF);
    return colours.size() > 2;
}

// Milliseconds from spawning `program` until its first top-level window is mapped and painted;
// negative when that does not happen within the time limit.
double TimeToPaintedWindow(xcb_connection_t* c, xcb_window_t root, const char* program) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program);
        return -1;
    }
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    xcb_window_t mapped = XCB_NONE;
    double ms = -1;
    while (Clock::now() < deadline) {
        if (mapped == XCB_NONE) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect)
                    mapped = map->window;
            }
            std::free(event);
            continue;
        }
        if (Painted(c, mapped)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const uint32_t none = 0;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(c);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        std::free(event);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    int screenNumber = 0;
    Connection c(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(c.get())) {
        std::fputs("startup_bench needs an X server (DISPLAY)\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    // Settings and instance live in temporary folders that the child processes inherit.
    TTempEngineDatabase db;
    db.StoreSettings();

    std::vector<const char*> programs;
    for (int i = 2; i < argc; ++i)
        programs.push_back(argv[i]);
    if (programs.empty())
        programs.push_back(KELVO_KELVOCRM);

    std::vector<double> minimal;
    std::vector<std::vector<double>> measured(programs.size());
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(TimeToPaintedWindow(c.get(), root, KELVO_MINIMAL_DIALOG));
        for (size_t p = 0; p < programs.size(); ++p)
            measured[p].push_back(TimeToPaintedWindow(c.get(), root, programs[p]));
    }
    measured.push_back(minimal);
    for (const auto& times : measured) {
        if (std::find(times.begin(), times.end(), -1.0) != times.end()) {
            std::fputs("a program showed no window\n", stderr);
            return 1;
        }
    }
    const double m = Median(minimal);
    std::printf("process start to window painted, median of %d runs\n", runs);
    std::printf("  minimal Qt dialog: %7.1f ms\n", m);
    for (size_t p = 0; p < programs.size(); ++p) {
        const double k = Median(measured[p]);
        std::printf("  %s: %7.1f ms (%.2fx)\n", programs[p], k, k / m);
    }
    return 0;
}
