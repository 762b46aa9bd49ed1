# The query benchmarks: the sorted view's load and sort against
# `LC_ALL=C sort -s`, and an extraction pass against `cat`.
include_guard(GLOBAL)
find_package(benchmark REQUIRED)
add_executable(query_bench ${CMAKE_CURRENT_LIST_DIR}/query_bench.cc)
target_link_libraries(query_bench PRIVATE vimo_core benchmark::benchmark)
