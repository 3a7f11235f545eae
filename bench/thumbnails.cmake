zv_add_bench(bench_thumbnails SOURCES ${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS database_gui Qt6::Core)
