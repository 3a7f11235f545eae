# The file-explorer view's benchmarks: every .cpp of explorer_view/ in one program.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/explorer_view ${CMAKE_CURRENT_BINARY_DIR}/explorer_view)
