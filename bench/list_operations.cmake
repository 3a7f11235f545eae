zv_add_bench(bench_list_operations SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_operations.cpp LINKS mainwindow_gui)
