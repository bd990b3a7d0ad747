penwell_bench(bench_rtf SOURCES bench_rtf.cpp LIBS penwell_rtf Qt6::Gui)
