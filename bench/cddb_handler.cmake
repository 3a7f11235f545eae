zv_add_bench(bench_cddb_handler SOURCES ${CMAKE_CURRENT_LIST_DIR}/cddb_handler.cpp
             ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS discs_core Qt6::Network)
