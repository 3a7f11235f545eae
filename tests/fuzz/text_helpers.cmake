# XML text escaping, natural comparison and the journal's formatter on arbitrary text.
zv_add_fuzzer(fuzz_text_helpers SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_helpers.cpp LINKS foundation_core Qt6::Core)
