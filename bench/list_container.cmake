zv_add_bench(bench_list_container SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_container.cpp LINKS mainwindow_gui)
