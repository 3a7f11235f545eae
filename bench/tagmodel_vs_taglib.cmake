# TagLib beside the tag model; TagLib is linked into this benchmark only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
zv_add_bench(bench_tagmodel_vs_taglib SOURCES ${CMAKE_CURRENT_LIST_DIR}/tagmodel_vs_taglib.cpp
             LINKS tagmodel PkgConfig::TAGLIB)
