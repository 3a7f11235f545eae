zv_add_bench(bench_natural_sort SOURCES ${CMAKE_CURRENT_LIST_DIR}/natural_sort.cpp LINKS foundation_core)
