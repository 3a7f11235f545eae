# The skin engine: the window region of a small and of a large mask, and applying the base skin.
zv_add_bench(bench_skins SOURCES ${CMAKE_CURRENT_LIST_DIR}/skins.cpp LINKS player_gui)
add_dependencies(bench_skins zv_base_skin)
