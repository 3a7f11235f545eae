zv_add_bench(bench_audiocd SOURCES ${CMAKE_CURRENT_LIST_DIR}/audiocd.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS discs_core)
