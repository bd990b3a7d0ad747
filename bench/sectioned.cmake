penwell_bench(bench_sectioned SOURCES bench_sectioned.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_sectioned PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
