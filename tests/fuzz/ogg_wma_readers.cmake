zv_add_fuzzer(fuzz_ogg_wma_readers SOURCES ${CMAKE_CURRENT_LIST_DIR}/ogg_wma_readers.cpp LINKS tagmodel)
