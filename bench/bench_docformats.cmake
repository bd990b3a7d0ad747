penwell_bench(bench_docformats SOURCES bench_docformats.cpp LIBS penwell_docformats ZLIB::ZLIB)
