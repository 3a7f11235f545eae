zv_add_bench(bench_file_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_commands.cpp LINKS mainwindow_gui)
