if(TARGET zvshellext_host)
  zv_add_bench(bench_shellext_rate SOURCES ${CMAKE_CURRENT_LIST_DIR}/shellext_rate.cpp
               ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS Qt6::Core)
  target_include_directories(bench_shellext_rate PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(bench_shellext_rate zvshellext_host zvshellext)
endif()
