# Which source files belong to which build. The rule is by name, so that a new file
# lands in the right build without touching this list:
#   runtime/values, runtime/data (every concern folder in them), runtime/window/resources
#     (the window record layouts and their reader) and runtime/window/events (event
#     records, names and the per-window queue): platform-neutral core, except
#     *_exports.cpp and *_win32.cpp, which are the Win32 side (export wrappers, OLE, the
#     per-thread seam);
#   runtime/kernel, runtime/window (the rest of it), runtime/services: Win32 only, except
#     *_posix.cpp, the native side of the seam;
#   tests/<folder>/*_core_test.cpp: core tests, built in both builds;
#   tests/<folder>/*_test.cpp (others): tests of the real DLL under wine.
set(T60_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(T60_NEUTRAL_WINDOW ${T60_ROOT}/runtime/window/resources ${T60_ROOT}/runtime/window/events)
list(TRANSFORM T60_NEUTRAL_WINDOW APPEND /*.cpp OUTPUT_VARIABLE T60_NEUTRAL_WINDOW_GLOBS)
file(GLOB_RECURSE T60_NEUTRAL_ALL CONFIGURE_DEPENDS
  ${T60_ROOT}/runtime/values/*.cpp ${T60_ROOT}/runtime/data/*.cpp ${T60_NEUTRAL_WINDOW_GLOBS})
set(T60_CORE_SOURCES)
set(T60_CORE_WIN32_SOURCES)
foreach(f IN LISTS T60_NEUTRAL_ALL)
  if(f MATCHES "_(exports|win32)\\.cpp$")
    list(APPEND T60_CORE_WIN32_SOURCES ${f})
  else()
    list(APPEND T60_CORE_SOURCES ${f})
  endif()
endforeach()
file(GLOB_RECURSE T60_SYSTEM_ALL CONFIGURE_DEPENDS
  ${T60_ROOT}/runtime/kernel/*.cpp ${T60_ROOT}/runtime/window/*.cpp
  ${T60_ROOT}/runtime/services/*.cpp)
set(T60_WIN32_SOURCES ${T60_CORE_WIN32_SOURCES})
set(T60_POSIX_SOURCES)
list(FILTER T60_SYSTEM_ALL EXCLUDE REGEX "/runtime/window/(resources|events)/")
foreach(f IN LISTS T60_SYSTEM_ALL)
  if(f MATCHES "_posix\\.cpp$")
    list(APPEND T60_POSIX_SOURCES ${f})
  else()
    list(APPEND T60_WIN32_SOURCES ${f})
  endif()
endforeach()

# Test executables: one per folder of tests/ that holds tests, named after the folder
# (tests/values/decimal -> values_decimal_tests and values_decimal_core_tests).
file(GLOB_RECURSE T60_ALL_TESTS CONFIGURE_DEPENDS ${T60_ROOT}/tests/*_test.cpp)
set(T60_TEST_FOLDERS)
foreach(t IN LISTS T60_ALL_TESTS)
  get_filename_component(dir ${t} DIRECTORY)
  file(RELATIVE_PATH rel ${T60_ROOT}/tests ${dir})
  list(APPEND T60_TEST_FOLDERS ${rel})
endforeach()
list(REMOVE_DUPLICATES T60_TEST_FOLDERS)
# tests/app drives the application end to end and is built by its own CMakeLists.txt
# (it needs a prepared wine prefix, and its tests share the desktop one at a time).
list(REMOVE_ITEM T60_TEST_FOLDERS support programs app)

# Layers point one way: kernel, then values, then services, window and data, then the
# application. An engine includes only headers of its own layer or the layers below;
# an export file (*_exports.cpp) may reach up, since it is where the stacks meet the
# engines. cmake/check_layers.cmake enforces this on every build.
add_custom_target(t60_layers ALL
  COMMAND ${CMAKE_COMMAND} -DT60_ROOT=${T60_ROOT} -P ${T60_ROOT}/cmake/check_layers.cmake
  COMMENT "Checking that includes point down the layers"
  VERBATIM)

# The window-record tool (tools/wrc): the compiler and decompiler of window resources,
# run on the build machine. Its library part also serves its tests and the fuzz target.
set(T60_WRC_SOURCES ${T60_ROOT}/tools/wrc/window_text.cpp ${T60_ROOT}/tools/wrc/pe_resources.cpp)
set(T60_WRC_MAIN ${T60_ROOT}/tools/wrc/wrc.cpp)
