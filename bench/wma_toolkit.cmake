# WMA attribute reading and an in-place title store through the analysis library's exports.
if(TARGET muvolta)
  zv_add_bench(bench_wma_toolkit SOURCES ${CMAKE_CURRENT_LIST_DIR}/wma_toolkit.cpp LINKS muvolta Qt6::Core)
endif()
