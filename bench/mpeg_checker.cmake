zv_add_bench(bench_mpeg_checker SOURCES ${CMAKE_CURRENT_LIST_DIR}/mpeg_checker.cpp LINKS tools_core)
