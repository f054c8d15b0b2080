# Included from bench/CMakeLists.txt.
add_executable(calendar_bench ${CMAKE_CURRENT_LIST_DIR}/calendar_bench.cpp)
target_link_libraries(calendar_bench PRIVATE kelvocalendar)
