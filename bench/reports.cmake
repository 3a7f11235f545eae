zv_add_bench(bench_reports SOURCES ${CMAKE_CURRENT_LIST_DIR}/reports.cpp LINKS tools_core database_core Qt6::Sql)
