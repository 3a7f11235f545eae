zv_add_bench(bench_dbexplorer_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbexplorer_list.cpp LINKS dbexplorer_gui)
