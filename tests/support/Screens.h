#pragma once

#include <QString>

class QWidget;

// Programs of screens render windows to PNG files for a visual check; they are not part of the
// suite. Run one under an X server with the output folder as its last argument (default: the
// current folder), e.g.  xvfb-run -a -s "-screen 0 1280x800x24" customers_screens /tmp/screens
// The program's main() comes with the library.

// Shows the window when it is hidden, lets it paint, and writes <folder>/<name>.png.
void SaveScreen(QWidget* window, const QString& name);
// The output folder, for files other than screens.
QString ScreensFolder();
