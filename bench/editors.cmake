penwell_bench(bench_editors SOURCES bench_editors.cpp LIBS penwell_editors Qt6::Test)
