zv_add_bench(bench_playlist_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlist_store.cpp LINKS player_core)
