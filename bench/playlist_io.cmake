zv_add_bench(bench_playlist_io SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlist_io.cpp LINKS tools_core)
