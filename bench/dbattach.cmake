# Included from bench/CMakeLists.txt.
add_executable(dbattach_bench ${CMAKE_CURRENT_LIST_DIR}/dbattach_bench.cpp)
target_link_libraries(dbattach_bench PRIVATE dbattachlib kelvoengine)
