# The player's entry list over a 10,000-entry playlist: loading it, sorting it by
# title into the playlist, and the quick filter.
zv_add_bench(bench_entry_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/entry_list.cpp LINKS player_gui player_core)
