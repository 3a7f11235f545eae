zv_add_bench(bench_mp3object SOURCES ${CMAKE_CURRENT_LIST_DIR}/mp3object.cpp LINKS tagmodel)
