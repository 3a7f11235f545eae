zv_add_bench(bench_gathering SOURCES ${CMAKE_CURRENT_LIST_DIR}/gathering.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS database_core Qt6::Core)
