# The player's track change: the silence between two tracks in continuous play, and
# Play of an MP3 with a large cover to its first sample, both through the real-time
# null sink.
zv_add_bench(bench_track_change
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/track_change.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
          ${CMAKE_SOURCE_DIR}/tests/muvolta/kit/AudioFixtures.cpp
  LINKS player_core platform_audio)
target_include_directories(bench_track_change PRIVATE ${CMAKE_SOURCE_DIR}/tests/muvolta/kit)
