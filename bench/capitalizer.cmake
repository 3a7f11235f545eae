zv_add_bench(bench_capitalizer SOURCES ${CMAKE_CURRENT_LIST_DIR}/capitalizer.cpp LINKS tools_core Qt6::Core)
