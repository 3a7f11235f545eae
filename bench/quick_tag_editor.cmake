zv_add_bench(bench_quick_tag_editor SOURCES ${CMAKE_CURRENT_LIST_DIR}/quick_tag_editor.cpp
             ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp LINKS tageditor_core Qt6::Core)
