# BPM analysis speed of the analysis library, as a multiple of real time.
if(TARGET muvolta)
  zv_add_bench(bench_muvolta
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/muvolta.cpp
            ${CMAKE_SOURCE_DIR}/tests/muvolta/kit/AudioFixtures.cpp
    LINKS muvolta PkgConfig::MUVOLTA_FFMPEG)
  target_include_directories(bench_muvolta PRIVATE ${CMAKE_SOURCE_DIR}/tests/muvolta/kit)
endif()
