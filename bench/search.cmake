penwell_bench(bench_search SOURCES bench_search.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_search PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
