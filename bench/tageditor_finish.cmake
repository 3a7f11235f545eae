zv_add_bench(bench_tageditor_finish SOURCES ${CMAKE_CURRENT_LIST_DIR}/tageditor_finish.cpp
             ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS tageditor_core database_core Qt6::Core)
