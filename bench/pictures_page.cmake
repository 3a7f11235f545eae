zv_add_bench(bench_pictures_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/pictures_page.cpp LINKS database_gui Qt6::Widgets)
