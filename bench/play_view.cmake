# The player stand-in of the player link's tests answers the bench over a bus of its own.
if(NOT TARGET zvtest_fake_orsen)
  add_executable(zvtest_fake_orsen ${CMAKE_SOURCE_DIR}/tests/foundation/playerlink/fakeorsen/FakeOrsen.cpp)
  target_link_libraries(zvtest_fake_orsen PRIVATE foundation_core Qt6::DBus)
  target_include_directories(zvtest_fake_orsen PRIVATE ${CMAKE_SOURCE_DIR})
endif()
zv_add_bench(bench_play_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/play_view.cpp LINKS mainwindow_gui)
add_dependencies(bench_play_view zvtest_fake_orsen zv_resources zv_db_templates orsenplaylistobject)
target_compile_definitions(bench_play_view PRIVATE ZV_FAKE_ORSEN="$<TARGET_FILE:zvtest_fake_orsen>")
