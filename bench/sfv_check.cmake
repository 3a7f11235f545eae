zv_add_bench(bench_sfv_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/sfv_check.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS tools_core Qt6::Core)
