zv_add_bench(bench_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings.cpp LINKS foundation_core platform)
