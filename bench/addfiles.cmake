zv_add_bench(bench_addfiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/addfiles.cpp LINKS database_gui Qt6::Widgets)
