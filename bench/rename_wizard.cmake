zv_add_bench(bench_rename_wizard SOURCES ${CMAKE_CURRENT_LIST_DIR}/rename_wizard.cpp LINKS tools_core Qt6::Core)
