penwell_bench(bench_spelling SOURCES bench_spelling.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_spelling PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
