zv_add_bench(bench_id3v2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/id3v2.cpp LINKS tagmodel)
