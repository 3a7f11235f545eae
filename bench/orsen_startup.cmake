# The player program: from exec to its window shown over a store of 100 x 1,000
# entries, and one application of the base skin to the main window.
zv_add_bench(bench_orsen_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/orsen_startup.cpp LINKS player_gui)
add_dependencies(bench_orsen_startup orsen zv_base_skin)
target_compile_definitions(bench_orsen_startup PRIVATE ORSEN_PROGRAM="$<TARGET_FILE:orsen>")
