penwell_bench(bench_recovery SOURCES bench_recovery.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_recovery PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
