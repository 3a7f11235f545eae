# The player's playlist operations: a folder of tagged MP3s added, files enqueued
# into a large active playlist.
zv_add_bench(bench_player_playlists
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_playlists.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
  LINKS player_core)
