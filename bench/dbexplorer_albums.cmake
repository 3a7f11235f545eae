zv_add_bench(bench_dbexplorer_albums SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbexplorer_albums.cpp LINKS dbexplorer_gui)
