penwell_bench(bench_projects SOURCES bench_projects.cpp LIBS penwell_app Qt6::Test)
target_include_directories(bench_projects PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
