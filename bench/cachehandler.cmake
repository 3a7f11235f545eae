zv_add_bench(bench_cachehandler SOURCES ${CMAKE_CURRENT_LIST_DIR}/cachehandler.cpp LINKS tagmodel)
