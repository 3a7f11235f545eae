zv_add_bench(bench_gathering SOURCES ${CMAKE_CURRENT_LIST_DIR}/gathering.cpp LINKS database_core Qt6::Core)
