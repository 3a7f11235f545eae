if(TARGET shellext_gui)
  zv_add_bench(bench_shellext_add SOURCES ${CMAKE_CURRENT_LIST_DIR}/shellext_add.cpp
               LINKS shellext_gui shellext_core database_gui Qt6::Widgets)
endif()
