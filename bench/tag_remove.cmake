zv_add_bench(bench_tag_remove SOURCES ${CMAKE_CURRENT_LIST_DIR}/tag_remove.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS tools_core Qt6::Core)
