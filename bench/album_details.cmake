zv_add_bench(bench_album_details SOURCES ${CMAKE_CURRENT_LIST_DIR}/album_details.cpp
             ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS database_core Qt6::Core)
