zv_add_bench(bench_settings_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp LINKS tools_gui Qt6::Widgets)
add_dependencies(bench_settings_dialog zv_resources zv_db_templates)
