zv_add_bench(bench_addfiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/addfiles.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS database_core Qt6::Core)
