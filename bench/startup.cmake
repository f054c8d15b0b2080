# Included from bench/CMakeLists.txt: start-up of kelvocrm measured from outside the process.
add_executable(minimal_dialog ${CMAKE_CURRENT_LIST_DIR}/minimal_dialog.cpp)
target_link_libraries(minimal_dialog PRIVATE Qt6::Widgets)

pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE kelvotestdb PkgConfig::XCB)
target_compile_definitions(startup_bench PRIVATE
    KELVO_MINIMAL_DIALOG="$<TARGET_FILE:minimal_dialog>" KELVO_KELVOCRM="$<TARGET_FILE:kelvocrm>")
add_dependencies(startup_bench minimal_dialog kelvocrm)
