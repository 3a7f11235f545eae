zv_add_fuzzer(fuzz_musepack SOURCES ${CMAKE_CURRENT_LIST_DIR}/musepack.cpp LINKS tagmodel)
