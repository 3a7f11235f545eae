zv_add_bench(bench_volume_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/volume_sync.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
             LINKS database_core Qt6::Core)
