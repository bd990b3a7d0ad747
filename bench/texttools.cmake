penwell_bench(bench_texttools SOURCES bench_texttools.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_texttools PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
