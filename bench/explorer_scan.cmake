zv_add_bench(bench_explorer_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/explorer_scan.cpp LINKS mainwindow_gui)
