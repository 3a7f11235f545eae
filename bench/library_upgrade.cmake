zv_add_bench(bench_library_upgrade SOURCES ${CMAKE_CURRENT_LIST_DIR}/library_upgrade.cpp LINKS database_core Qt6::Core)
# The library fixtures of older versions are shared with the upgrade tests.
target_include_directories(bench_library_upgrade PRIVATE ${CMAKE_SOURCE_DIR}/tests)
