zv_add_bench(bench_dbexplorer_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbexplorer_view.cpp LINKS dbexplorer_gui)
