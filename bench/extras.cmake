# Included from bench/CMakeLists.txt: the forecast chart and the PDF export at scale.
add_executable(extras_bench ${CMAKE_CURRENT_LIST_DIR}/extras_bench.cpp)
target_link_libraries(extras_bench PRIVATE kelvobenchdata kelvocustomers kelvoshell kelvoengine)
target_compile_definitions(extras_bench PRIVATE KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
