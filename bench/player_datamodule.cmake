# The player's data module: its start and its exit over a large playlist store.
zv_add_bench(bench_player_datamodule
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_datamodule.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
  LINKS player_core)
