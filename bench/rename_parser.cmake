zv_add_bench(bench_rename_parser SOURCES ${CMAKE_CURRENT_LIST_DIR}/rename_parser.cpp LINKS tools_core Qt6::Core)
