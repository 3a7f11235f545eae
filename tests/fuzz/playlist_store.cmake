# The playlist store read straight from its bytes against the component tree's reader.
zv_add_fuzzer(fuzz_playlist_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlist_store_fuzz.cpp LINKS player_core platform Qt6::Core)
