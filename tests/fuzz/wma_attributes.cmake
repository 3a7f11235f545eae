if(TARGET muvolta_static)
  zv_add_fuzzer(fuzz_wma_attributes SOURCES ${CMAKE_CURRENT_LIST_DIR}/wma_attributes.cpp LINKS muvolta_static)
  target_include_directories(fuzz_wma_attributes PRIVATE ${CMAKE_SOURCE_DIR})
endif()
