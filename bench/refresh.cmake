penwell_bench(bench_refresh SOURCES bench_refresh.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_refresh PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
