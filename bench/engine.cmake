# Included from bench/CMakeLists.txt: the engine's list statements against hand-written SQLite
# queries on the same file.
add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE kelvobenchdata kelvoengine kelvoliststatements Qt6::Sql PkgConfig::SQLITE3)
target_compile_definitions(engine_bench PRIVATE KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Stack per level of nesting, and what the nesting limit leaves of the GUI thread's stack.
find_package(Threads REQUIRED)
add_executable(nesting_bench ${CMAKE_CURRENT_LIST_DIR}/nesting_bench.cpp)
target_link_libraries(nesting_bench PRIVATE kelvoengine Threads::Threads)
