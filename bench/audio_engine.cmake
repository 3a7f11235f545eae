# The audio engine: CPU per minute of MP3 playback, open to first sample, seek.
zv_add_bench(bench_audio_engine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_engine.cpp
          ${CMAKE_SOURCE_DIR}/tests/muvolta/kit/AudioFixtures.cpp
  LINKS platform_audio)
target_include_directories(bench_audio_engine PRIVATE ${CMAKE_SOURCE_DIR}/tests/muvolta/kit)
