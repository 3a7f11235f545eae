# The player's automation server on the bus: entry reads by a client, and one timer
# tick to ten clients. Needs a session bus: run it under dbus-run-session.
zv_add_bench(bench_player_bus
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_bus.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp
  LINKS player_core Qt6::DBus)
