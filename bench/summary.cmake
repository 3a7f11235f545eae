zv_add_bench(bench_summary SOURCES ${CMAKE_CURRENT_LIST_DIR}/summary.cpp LINKS mainwindow_gui)
