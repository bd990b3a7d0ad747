penwell_bench(bench_snippets SOURCES bench_snippets.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_snippets PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
