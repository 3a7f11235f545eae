zv_add_bench(bench_volume_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/volume_sync.cpp LINKS database_core Qt6::Core)
