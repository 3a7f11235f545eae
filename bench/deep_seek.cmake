# The decoder's seek deep into a long MP3 without a seek table.
zv_add_bench(bench_deep_seek SOURCES ${CMAKE_CURRENT_LIST_DIR}/deep_seek.cpp LINKS platform_audio)
