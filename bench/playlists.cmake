zv_add_bench(bench_playlists SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlists.cpp LINKS mainwindow_gui)
