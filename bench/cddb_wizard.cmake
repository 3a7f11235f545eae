zv_add_bench(bench_cddb_wizard SOURCES ${CMAKE_CURRENT_LIST_DIR}/cddb_wizard.cpp
             ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS discs_core database_core Qt6::Core)
