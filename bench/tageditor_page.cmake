zv_add_bench(bench_tageditor_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/tageditor_page.cpp LINKS tageditor_gui)
