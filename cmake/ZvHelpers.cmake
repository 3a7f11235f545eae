# zv_add_folder_library(NAME [LINKS ...])
# A static library made of every .cpp/.h under the calling folder. New files are
# picked up without editing the list, so parallel work on one folder never collides.
function(zv_add_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/(tools|fuzz)/")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    # Folder without code yet: dependents still link against the name.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# zv_add_test(NAME SOURCES ... LINKS ... [GUI])
# A GoogleTest program whose cases ctest discovers when it runs (not at build
# time, so a sanitizer build never runs code during the build).
function(zv_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE zv_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE zv_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
               TIMEOUT 300)
endfunction()

# zv_add_folder_tests(NAME [LINKS ...] [GUI]): one test program of every .cpp in the calling folder.
function(zv_add_folder_tests name)
  cmake_parse_arguments(ARG "GUI" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_GUI)
    zv_add_test(${name} GUI SOURCES ${srcs} LINKS ${ARG_LINKS})
  else()
    zv_add_test(${name} SOURCES ${srcs} LINKS ${ARG_LINKS})
  endif()
endfunction()

# zv_add_test_tree(PREFIX [LINKS ...] [GUI]): one test program for the .cpp files of the
# calling folder (PREFIX) and one per subfolder (PREFIX_<sub>), so suites written side
# by side build and fail on their own. A subfolder with its own CMakeLists.txt is
# added as it is.
function(zv_add_test_tree prefix)
  cmake_parse_arguments(ARG "GUI" "" "LINKS" ${ARGN})
  set(gui)
  if(ARG_GUI)
    set(gui GUI)
  endif()
  file(GLOB top CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(top)
    file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    zv_add_test(${prefix} ${gui} SOURCES ${top} ${hdrs} LINKS ${ARG_LINKS})
  endif()
  file(GLOB subs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(sub IN LISTS subs)
    if(IS_DIRECTORY ${sub} AND EXISTS ${sub}/CMakeLists.txt)
      # A topic with its own build (helper programs, plug-ins) describes itself.
      add_subdirectory(${sub})
    elseif(IS_DIRECTORY ${sub})
      get_filename_component(subname ${sub} NAME)
      file(GLOB_RECURSE subsrcs CONFIGURE_DEPENDS ${sub}/*.cpp ${sub}/*.h)
      if(subsrcs)
        zv_add_test(${prefix}_${subname} ${gui} SOURCES ${subsrcs} LINKS ${ARG_LINKS})
      endif()
    endif()
  endforeach()
endfunction()
