# Included from bench/CMakeLists.txt: the workbench at scale, and the loader of the larger demo.
add_executable(workbench_bench ${CMAKE_CURRENT_LIST_DIR}/workbench_bench.cpp)
target_link_libraries(workbench_bench PRIVATE kelvobenchdata kelvoworkbench kelvoshell kelvotestsupport
                      Qt6::Test)
target_compile_definitions(workbench_bench PRIVATE KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

add_executable(kelvo-large-demo ${CMAKE_CURRENT_LIST_DIR}/large_demo.cpp)
target_link_libraries(kelvo-large-demo PRIVATE kelvobenchdata)
target_compile_definitions(kelvo-large-demo PRIVATE KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
