zv_add_bench(bench_ogg_wma SOURCES ${CMAKE_CURRENT_LIST_DIR}/ogg_wma.cpp LINKS tagmodel)
