penwell_bench(bench_wrentext SOURCES bench_wrentext.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_wrentext PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
