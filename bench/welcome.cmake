zv_add_bench(bench_welcome SOURCES ${CMAKE_CURRENT_LIST_DIR}/welcome.cpp LINKS mainwindow_gui)
