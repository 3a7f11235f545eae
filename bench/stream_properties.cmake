zv_add_bench(bench_stream_properties SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_properties.cpp LINKS tagmodel)
