# The playlist manager window: its cards built for 500 playlists with pictures, and a
# card click until the entry list shows a 10,000-entry playlist.
zv_add_bench(bench_playlist_manager SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlist_manager.cpp
             LINKS player_gui player_core Qt6::Test)
