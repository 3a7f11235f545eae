zv_add_fuzzer(fuzz_keystore_format SOURCES ${CMAKE_CURRENT_LIST_DIR}/keystore_format.cpp LINKS platform)
