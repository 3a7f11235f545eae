# Ninja reruns moc only for the headers it scanned before, so a Q_OBJECT header
# added to an existing build tree would never be moc'ed. When the target's source
# list changed since the last configure, drop moc's stamp so it scans again.
function(_zv_rerun_moc_on_new_sources target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(JOIN "\n" now ${sources})
  set(before "")
  if(EXISTS ${list_file})
    file(READ ${list_file} before)
  endif()
  if(NOT before STREQUAL now)
    file(WRITE ${list_file} "${now}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# zv_add_folder_library(NAME [LINKS ...])
# A library made of every .cpp/.h under the calling folder. New files are picked up
# without editing the list, so parallel work on one folder never collides. Static,
# or shared with ZV_SHARED_LIBS (the test build: a hundred test programs then load
# one copy of each library instead of linking their own).
function(zv_add_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/(tools|fuzz)/")
  if(srcs)
    if(ZV_SHARED_LIBS)
      add_library(${name} SHARED ${srcs})
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    zv_use_pch(${name})
    _zv_rerun_moc_on_new_sources(${name} "${srcs}")
  else()
    # Folder without code yet: dependents still link against the name.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# zv_add_gtest_program(TARGET): registers a GoogleTest program with ctest as one test
# that runs all of its cases in one process; its cases are listed with --gtest_list_tests,
# and a failure names the case in the output (and in <build>/test-results/<name>.xml).
function(zv_add_gtest_program target)
  add_test(NAME ${target}
           COMMAND ${target} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${target}.xml)
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    TIMEOUT 600)
endfunction()

# zv_add_test(NAME SOURCES ... LINKS ... [GUI])
# A GoogleTest program, run by ctest as one test (zv_add_gtest_program).
function(zv_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _zv_rerun_moc_on_new_sources(${name} "${ARG_SOURCES}")
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE zv_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE zv_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  zv_use_pch(${name})
  zv_add_gtest_program(${name})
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
  _zv_defer_once(ZV_WIDGET_FREE_ARMED _zv_check_widget_free)
endfunction()

function(_zv_check_widget_free)
  get_property(roots GLOBAL PROPERTY ZV_WIDGET_FREE_TARGETS)
  foreach(root IN LISTS roots)
    if(NOT TARGET ${root})
      message(FATAL_ERROR "zv_require_widget_free: no target ${root}")
    endif()
    _zv_link_closure(${root} reached)
    foreach(current IN LISTS reached)
      _zv_direct_links(${current} items)
      foreach(item IN LISTS items)
        # Plain names, file paths and generator expressions alike.
        if(item MATCHES "Qt6?:*(Gui|Widgets|OpenGL)")
          string(MAKE_C_IDENTIFIER "${current}" current_id)
          message(FATAL_ERROR
            "${root} must stay free of Qt Widgets and Qt Gui, but links ${item} "
            "through ${_zv_via_${current_id}}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# Runs FUNCTION once, after the top-level CMakeLists.txt (so after every folder).
function(_zv_defer_once flag function)
  get_property(armed GLOBAL PROPERTY ${flag})
  if(NOT armed)
    set_property(GLOBAL PROPERTY ${flag} TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ${function})
  endif()
endfunction()

# _zv_direct_links(TARGET OUT): what TARGET links itself and passes on to its users.
function(_zv_direct_links target out)
  set(items)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    list(APPEND items ${aliased})
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      list(APPEND items ${links})
    endif()
  endif()
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(links)
    list(APPEND items ${links})
  endif()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# _zv_link_closure(ROOT OUT): ROOT and every target it links, followed to the end, in
# the order found. For each, _zv_via_<name as C identifier> tells the chain that reached it.
# Targets imported in another folder are not visible here and are not followed.
function(_zv_link_closure root out)
  set(queue ${root})
  set(seen ${root})
  string(MAKE_C_IDENTIFIER "${root}" id)
  set(_zv_via_${id} "${root}")
  while(queue)
    list(POP_FRONT queue current)
    string(MAKE_C_IDENTIFIER "${current}" current_id)
    _zv_direct_links(${current} items)
    foreach(item IN LISTS items)
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${item}")
      foreach(name IN LISTS names)
        if(TARGET ${name} AND NOT name IN_LIST seen)
          list(APPEND seen ${name})
          list(APPEND queue ${name})
          string(MAKE_C_IDENTIFIER "${name}" name_id)
          set(_zv_via_${name_id} "${_zv_via_${current_id}} -> ${name}")
        endif()
      endforeach()
    endforeach()
  endwhile()
  foreach(name IN LISTS seen)
    string(MAKE_C_IDENTIFIER "${name}" name_id)
    set(_zv_via_${name_id} "${_zv_via_${name_id}}" PARENT_SCOPE)
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Precompiled headers. Every library and test program made by the helpers above shares
# one precompiled header with the targets of its kind, so the common Qt and GoogleTest
# headers are compiled a handful of times per build instead of once per source file.
# The kind follows from what the target links (QtWidgets or not, GoogleTest or not),
# read once every folder is configured; cmake/pch/ holds the headers. A target that
# fits no kind, sets DISABLE_PRECOMPILE_HEADERS, or compiles with other flags than the
# shared header was built with goes without. GCC checks each use (-Winvalid-pch warns)
# and reads the plain headers instead when the defines do not match.

# zv_use_pch(TARGET): let a target made without the helpers share the precompiled headers.
function(zv_use_pch target)
  if(ZV_PCH)
    set_property(GLOBAL APPEND PROPERTY ZV_PCH_TARGETS ${target})
    _zv_defer_once(ZV_PCH_ARMED _zv_assign_pch)
  endif()
endfunction()

function(_zv_assign_pch)
  get_property(targets GLOBAL PROPERTY ZV_PCH_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    _zv_pch_kind(${target} kind)
    if(NOT kind)
      continue()
    endif()
    _zv_pch_donor(${kind} donor)
    _zv_same_compile_flags(${target} ${donor} same)
    if(same)
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
      if(kind MATCHES "_gtest$")
        _zv_skip_pch_for_moc(${target})
      endif()
    endif()
  endforeach()
endfunction()

# Test code seldom has classes for moc, so the moc collection file of a test target is all
# but empty, and loading the precompiled header would cost more than the file itself.
function(_zv_skip_pch_for_moc target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set(autogen_dir ${binary_dir}/${target}_autogen)
    endif()
    set_source_files_properties(${autogen_dir}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# _zv_pch_kind(TARGET OUT): core, widgets, core_gtest or widgets_gtest; empty for none.
function(_zv_pch_kind target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  foreach(property IN ITEMS DISABLE_PRECOMPILE_HEADERS PRECOMPILE_HEADERS PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(value ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  # Defines of the suite's own that the precompiled Qt, GoogleTest or system headers may
  # read, and compile options passed on by the suite's libraries (the target's own
  # options are compared with the shared header's later).
  _zv_link_closure(${target} reached)
  foreach(current IN LISTS reached)
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    if(current STREQUAL target)
      get_target_property(defines ${current} COMPILE_DEFINITIONS)
    else()
      get_target_property(defines ${current} INTERFACE_COMPILE_DEFINITIONS)
      get_target_property(options ${current} INTERFACE_COMPILE_OPTIONS)
      if(options)
        return()
      endif()
    endif()
    if(defines MATCHES "(^|;)(QT_|GTEST_|_GLIBCXX|_GNU_|_POSIX|_XOPEN|__)")
      return()
    endif()
  endforeach()
  if(NOT reached MATCHES "(^|;)Qt6?::Core(;|$)")
    return()
  endif()
  set(kind core)
  if(reached MATCHES "(^|;)Qt6?::Widgets(;|$)")
    set(kind widgets)
  endif()
  if(reached MATCHES "(^|;)GTest::(gtest|GTest)(;|$)")
    if(NOT TARGET GTest::gtest)
      return()
    endif()
    string(APPEND kind _gtest)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# _zv_pch_donor(KIND OUT): the target that builds the precompiled header of KIND.
function(_zv_pch_donor kind out)
  set(donor zv_pch_${kind})
  set(${out} ${donor} PARENT_SCOPE)
  if(TARGET ${donor})
    return()
  endif()
  set(pch_dir ${CMAKE_SOURCE_DIR}/cmake/pch)
  set(headers ${pch_dir}/zv_pch_core.h)
  set(links Qt6::Core)
  if(kind MATCHES "^widgets")
    list(APPEND headers ${pch_dir}/zv_pch_widgets.h)
    list(APPEND links Qt6::Widgets)
  endif()
  if(kind MATCHES "_gtest$")
    list(APPEND headers ${pch_dir}/zv_pch_gtest.h)
    list(APPEND links GTest::gtest)
  endif()
  set(source ${CMAKE_BINARY_DIR}/zv_pch/donor.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled only so that its target builds the precompiled header.\n")
  add_library(${donor} OBJECT ${source})
  set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${donor} PRIVATE ${links})
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

# _zv_same_compile_flags(TARGET DONOR OUT): whether TARGET compiles with the flags of
# DONOR, so that GCC takes the precompiled header as built (some flags, such as
# visibility, change what the header means without GCC noticing).
function(_zv_same_compile_flags target donor out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_FLAGS CXX_STANDARD CXX_EXTENSIONS
                            CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN
                            POSITION_INDEPENDENT_CODE INTERPROCEDURAL_OPTIMIZATION)
    get_property(mine TARGET ${target} PROPERTY ${property})
    get_property(theirs TARGET ${donor} PROPERTY ${property})
    if(property STREQUAL "POSITION_INDEPENDENT_CODE")
      # A shared library sets it True where the donor took ON from the default.
      set(mine_on FALSE)
      set(theirs_on FALSE)
      if(mine)
        set(mine_on TRUE)
      endif()
      if(theirs)
        set(theirs_on TRUE)
      endif()
      set(mine ${mine_on})
      set(theirs ${theirs_on})
    endif()
    if(NOT "${mine}" STREQUAL "${theirs}")
      return()
    endif()
  endforeach()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(variable IN ITEMS CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_${config})
    get_directory_property(mine DIRECTORY ${dir} DEFINITION ${variable})
    if(NOT "${mine}" STREQUAL "${${variable}}")
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()
