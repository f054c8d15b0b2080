# Included from bench/CMakeLists.txt: the workbench at scale, and the loader of the larger demo.
add_executable(kelvo-large-demo ${CMAKE_CURRENT_LIST_DIR}/large_demo.cpp)
target_link_libraries(kelvo-large-demo PRIVATE kelvobenchdata)
target_compile_definitions(kelvo-large-demo PRIVATE KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
