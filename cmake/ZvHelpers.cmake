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

# zv_require_widget_free(TARGET): the configuration fails when the target links Qt
# Widgets or Qt Gui, directly or through any library it links (private, public or
# interface links, followed to the end). The player, the file-manager extension and
# the playlist object build on these libraries. Checked once every folder is read,
# so links added later in the configuration count too.
function(zv_require_widget_free target)
  set_property(GLOBAL APPEND PROPERTY ZV_WIDGET_FREE_TARGETS ${target})
  get_property(armed GLOBAL PROPERTY ZV_WIDGET_FREE_ARMED)
  if(NOT armed)
    set_property(GLOBAL PROPERTY ZV_WIDGET_FREE_ARMED TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _zv_check_widget_free)
  endif()
endfunction()

function(_zv_check_widget_free)
  get_property(roots GLOBAL PROPERTY ZV_WIDGET_FREE_TARGETS)
  foreach(root IN LISTS roots)
    if(NOT TARGET ${root})
      message(FATAL_ERROR "zv_require_widget_free: no target ${root}")
    endif()
    set(queue ${root})
    set(seen ${root})
    string(MAKE_C_IDENTIFIER "${root}" id)
    set(via_${id} "${root}")
    while(queue)
      list(POP_FRONT queue current)
      string(MAKE_C_IDENTIFIER "${current}" current_id)
      set(items)
      get_target_property(aliased ${current} ALIASED_TARGET)
      if(aliased)
        list(APPEND items ${aliased})
      endif()
      get_target_property(imported ${current} IMPORTED)
      get_target_property(type ${current} TYPE)
      if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${current} LINK_LIBRARIES)
        if(links)
          list(APPEND items ${links})
        endif()
      endif()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND items ${links})
      endif()
      foreach(item IN LISTS items)
        # Plain names, file paths and generator expressions alike.
        if(item MATCHES "Qt6?:*(Gui|Widgets|OpenGL)")
          message(FATAL_ERROR
            "${root} must stay free of Qt Widgets and Qt Gui, but links ${item} "
            "through ${via_${current_id}}")
        endif()
        string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${item}")
        foreach(name IN LISTS names)
          if(TARGET ${name} AND NOT name IN_LIST seen)
            list(APPEND seen ${name})
            list(APPEND queue ${name})
            string(MAKE_C_IDENTIFIER "${name}" name_id)
            set(via_${name_id} "${via_${current_id}} -> ${name}")
          endif()
        endforeach()
      endforeach()
    endwhile()
  endforeach()
endfunction()
