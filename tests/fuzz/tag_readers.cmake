zv_add_fuzzer(fuzz_tag_readers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tag_readers.cpp LINKS tagmodel)
