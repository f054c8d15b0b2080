# Included from bench/CMakeLists.txt: the engine's list statements on a PostgreSQL server against
# hand-written PostgreSQL queries on the same data.
add_executable(postgres_bench ${CMAKE_CURRENT_LIST_DIR}/postgres_bench.cpp)
target_link_libraries(postgres_bench PRIVATE kelvobenchdata kelvopg kelvoroute kelvoliststatements
    Qt6::Sql PkgConfig::LIBPQ)
target_compile_definitions(postgres_bench PRIVATE KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
