# The component-stream reader (language files, playlist store, player settings).
zv_add_fuzzer(fuzz_componentstream SOURCES ${CMAKE_CURRENT_LIST_DIR}/componentstream_fuzz.cpp LINKS platform Qt6::Core)
