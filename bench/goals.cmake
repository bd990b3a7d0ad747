penwell_bench(bench_goals SOURCES bench_goals.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_goals PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
