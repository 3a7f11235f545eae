zv_add_bench(bench_vbr_fix SOURCES ${CMAKE_CURRENT_LIST_DIR}/vbr_fix.cpp LINKS tools_gui tools_core)
