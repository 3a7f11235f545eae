zv_add_bench(bench_cd_compilation SOURCES ${CMAKE_CURRENT_LIST_DIR}/cd_compilation.cpp
             ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS discs_core platform)
