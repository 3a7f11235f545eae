zv_add_bench(bench_album_matching SOURCES ${CMAKE_CURRENT_LIST_DIR}/album_matching.cpp LINKS database_core Qt6::Core)
