zv_add_bench(bench_dbexplorer_folder_rename
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbexplorer_folder_rename.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS dbexplorer_core Qt6::Core)
