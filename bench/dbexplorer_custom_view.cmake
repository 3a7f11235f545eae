zv_add_bench(bench_dbexplorer_custom_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbexplorer_custom_view.cpp
             ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS dbexplorer_core Qt6::Core)
