zv_add_bench(bench_database_lookup SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_lookup.cpp LINKS database_core Qt6::Core)
