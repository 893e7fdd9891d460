# Build helpers shared by every subsystem.
#
# Each subsystem folder builds two libraries: vt_<name>_core from every source that is not a
# window (no wx include path, so a stray wx include fails to compile) and vt_<name>_ui from
# the window files (suffixes _dlg, _page, _wnd, _ctrl, _wx). Sources are globbed so that
# adding a module needs no edit of a CMake file.

set(VT_UI_SUFFIX_REGEX "(_dlg|_page|_wnd|_ctrl|_wx)\\.cpp$")

function(vt_subsystem name)
  cmake_parse_arguments(ARG "" "" "CORE_DEPS;UI_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A program's main() belongs to its own executable target, not to the libraries.
  list(FILTER all_sources EXCLUDE REGEX "/main\\.cpp$")
  set(core_sources)
  set(ui_sources)
  foreach(src IN LISTS all_sources)
    if(src MATCHES "${VT_UI_SUFFIX_REGEX}")
      list(APPEND ui_sources ${src})
    else()
      list(APPEND core_sources ${src})
    endif()
  endforeach()

  if(core_sources)
    add_library(vt_${name}_core STATIC ${core_sources})
    target_include_directories(vt_${name}_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vt_${name}_core PUBLIC ${ARG_CORE_DEPS})
  else()
    add_library(vt_${name}_core INTERFACE)
    target_include_directories(vt_${name}_core INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vt_${name}_core INTERFACE ${ARG_CORE_DEPS})
  endif()

  if(VT_BUILD_GUI)
    if(ui_sources)
      add_library(vt_${name}_ui STATIC ${ui_sources})
      target_link_libraries(vt_${name}_ui PUBLIC vt_${name}_core ${ARG_UI_DEPS} ${wxWidgets_LIBRARIES})
      target_include_directories(vt_${name}_ui SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
      target_compile_definitions(vt_${name}_ui PUBLIC ${wxWidgets_DEFINITIONS})
      target_compile_options(vt_${name}_ui PUBLIC ${wxWidgets_CXX_FLAGS})
      target_precompile_headers(vt_${name}_ui PRIVATE <wx/wx.h>)
    else()
      add_library(vt_${name}_ui INTERFACE)
      target_link_libraries(vt_${name}_ui INTERFACE vt_${name}_core ${ARG_UI_DEPS})
    endif()
  endif()
endfunction()

# Adds a wx include path and libraries to a target (tests, programs).
function(vt_use_wx target)
  target_include_directories(${target} SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${target} PRIVATE ${wxWidgets_LIBRARIES})
endfunction()

# One GoogleTest binary from every *.cpp of a test folder, labelled for ctest.
#   vt_test_folder(<name> DIR <folder> LABEL unit|gui|e2e LIBS ... [WX] [ENV k=v ...])
function(vt_test_folder name)
  cmake_parse_arguments(ARG "WX" "LABEL;DIR" "LIBS;ENV" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR .)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_WX)
    vt_use_wx(${name})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(lsan_env)
  if(VT_LSAN_OPTIONS)
    set(lsan_options ${VT_LSAN_OPTIONS})
    if(ARG_WX)
      # GTK's libraries are built without frame pointers: only the slow unwinder gives the
      # whole stack, which the suppressions by function name need.
      string(APPEND lsan_options ":fast_unwind_on_malloc=0")
    endif()
    set(lsan_env ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:${lsan_options}")
  endif()
  # GUI tests run side by side: each starts an X server of its own (tests/support/wx_test_main.cpp).
  # GUI and end-to-end tests take seconds to minutes each: on a first run, before ctest has
  # timed them, they start ahead of the unit tests so that the longest do not end the run alone.
  set(cost 0)
  if(ARG_LABEL STREQUAL "gui" OR ARG_LABEL STREQUAL "e2e")
    set(cost 10)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} COST ${cost} ${lsan_env} ENVIRONMENT "${ARG_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# A static library holding XRC files compiled into C++ by `wxrc -c`; its function
# `<FUNCTION>()` loads them into wx's resource system. Each control's XRC name is its number,
# which wx takes as the control's id (XRCID("1034") == 1034).
#   vt_xrc_library(<target> FUNCTION <name> FILES <file.xrc> ...)
function(vt_xrc_library target)
  cmake_parse_arguments(ARG "" "FUNCTION" "FILES" ${ARGN})
  find_program(WXRC_PROGRAM wxrc REQUIRED)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${WXRC_PROGRAM} -c -n ${ARG_FUNCTION} -o ${out} ${ARG_FILES}
    DEPENDS ${ARG_FILES}
    COMMENT "Compiling the XRC templates into ${target}"
    VERBATIM)
  add_library(${target} STATIC ${out})
  # The generated source is wxrc's, not ours: no warnings from it.
  set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS "-w")
  vt_use_wx(${target})
  target_link_libraries(${target} PUBLIC ${wxWidgets_LIBRARIES})
endfunction()
