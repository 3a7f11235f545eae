zv_add_bench(bench_backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS tools_core database_core foundation_core platform Qt6::Core)
