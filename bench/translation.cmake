zv_add_bench(bench_translation SOURCES ${CMAKE_CURRENT_LIST_DIR}/translation.cpp LINKS foundation_core platform Qt6::Core)
