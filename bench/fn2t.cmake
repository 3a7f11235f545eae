zv_add_bench(bench_fn2t SOURCES ${CMAKE_CURRENT_LIST_DIR}/fn2t.cpp LINKS tools_core Qt6::Core)
