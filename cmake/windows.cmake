# The Windows build: the runtime DLL, programs, tests and benchmarks, all PE32.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# No toolchain DLL may be needed beside the modules: libgcc, libstdc++ and winpthread
# are linked in statically everywhere.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type
                    -fno-strict-aliasing)
# Every module is built for processors with SSE2, which every processor that Windows 8
# and later run on has: the decimal engine's field conversions and multiplication use
# it throughout (one form, the one the native build runs too). REAL arithmetic stays on
# the x87 unit, so that its results are those of the x87 form that programs expect.
add_compile_options(-msse2 -mfpmath=387)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The runtime zero-fills a registered module's uninitialised-data sections, as compiled
# modules expect. Modules built here run C++ constructors before they register, which
# write into .bss; turning .bss into ordinary (zero-filled) data keeps that state.
function(t60_module target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --set-section-flags .bss=alloc,load,contents,data
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# A shipped module goes out stripped; its debug information stays beside it as
# NAME.debug, which debuggers find through the module's .gnu_debuglink section.
function(t60_ship_stripped target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}>
            $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all
            --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/delay_imports.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/window_resources.cmake)

# The core as a static library, for the core tests; the DLL compiles the same files.
add_library(t60core STATIC ${T60_CORE_SOURCES})
target_include_directories(t60core PUBLIC ${T60_ROOT}/runtime)
add_dependencies(t60core t60_layers)

# The runtime library. Its export names come from runtime/exports (a module-definition
# file); ld recognises one only by its .def ending, hence the copy.
configure_file(${T60_ROOT}/runtime/exports ${CMAKE_BINARY_DIR}/t60runx.def COPYONLY)
add_library(t60runx SHARED ${T60_CORE_SOURCES} ${T60_WIN32_SOURCES}
            ${T60_ROOT}/runtime/kernel/messages.rc ${CMAKE_BINARY_DIR}/t60runx.def)
set_target_properties(t60runx PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib"
                      OUTPUT_NAME t60runx)
target_include_directories(t60runx PUBLIC ${T60_ROOT}/runtime)
target_compile_definitions(t60runx PRIVATE T60_BUILDING_RUNTIME)
add_dependencies(t60runx t60_layers)
# Loading costs every program: the runtime has a base of its own (the default one falls
# among wine's system libraries, so each start relocated the whole image), and its
# sections are page-aligned in the file, so that the loader maps them rather than
# reading them in.
target_link_options(t60runx PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at
                    -Wl,--image-base=0x10000000 -Wl,--file-alignment=0x1000)
# Only kernel32 and msvcrt are loaded with the runtime; the other system libraries
# are delay-loaded (cmake/delay_imports.cmake). The order of the steps after linking
# matters: the delay-import check reads symbols that stripping removes.
t60_delay_import(t60runx)
t60_module(t60runx)
t60_ship_stripped(t60runx)

# GoogleTest from Debian's sources, built with this compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Google Benchmark from Debian's source package, when scripts/setup.sh fetched it.
if(T60_BENCHMARK_SOURCE AND EXISTS ${T60_BENCHMARK_SOURCE}/CMakeLists.txt)
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
  set(HAVE_STD_REGEX ON CACHE BOOL "" FORCE)
  add_subdirectory(${T60_BENCHMARK_SOURCE} ${CMAKE_BINARY_DIR}/benchmark EXCLUDE_FROM_ALL)
  set(T60_HAVE_BENCHMARK ON)
endif()

# Shared test support (answering message boxes, scratch folders, child programs).
file(GLOB T60_TEST_SUPPORT CONFIGURE_DEPENDS ${T60_ROOT}/tests/support/*.cpp)
add_library(t60testsupport STATIC ${T60_TEST_SUPPORT})
target_include_directories(t60testsupport PUBLIC ${T60_ROOT}/tests ${T60_ROOT}/runtime)
target_link_libraries(t60testsupport PUBLIC gtest user32)

# Small programs the tests start (each tests/programs/NAME.cpp becomes NAME.exe).
file(GLOB T60_TEST_PROGRAMS CONFIGURE_DEPENDS ${T60_ROOT}/tests/programs/*.cpp)
set(T60_TEST_PROGRAM_TARGETS)
foreach(src IN LISTS T60_TEST_PROGRAMS)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE t60runx t60testsupport user32)
  t60_module(${name})
  list(APPEND T60_TEST_PROGRAM_TARGETS ${name})
endforeach()

# Compiled libraries the tests load (each tests/libraries/NAME.cpp becomes NAME.dll, with
# the window records of NAME.wnd and the resources of NAME.rc beside it).
file(GLOB T60_TEST_LIBRARIES CONFIGURE_DEPENDS ${T60_ROOT}/tests/libraries/*.cpp)
foreach(src IN LISTS T60_TEST_LIBRARIES)
  get_filename_component(name ${src} NAME_WE)
  get_filename_component(dir ${src} DIRECTORY)
  add_library(${name} SHARED ${src})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE t60runx t60testsupport)
  if(EXISTS ${dir}/${name}.wnd)
    t60_window_resources(${name} ${dir}/${name}.wnd)
  endif()
  if(EXISTS ${dir}/${name}.rc)
    target_sources(${name} PRIVATE ${dir}/${name}.rc)
  endif()
  t60_module(${name})
  list(APPEND T60_TEST_PROGRAM_TARGETS ${name})
endforeach()

# Window records of the window tests: the sample (one control of each kind) and the
# search cases in the test program, the sample and damaged resources in the child that
# shows their runtime errors.
if(TARGET window_resource_program)
  t60_window_resources(window_resource_program ${T60_ROOT}/tests/window/sample.wnd)
  target_sources(window_resource_program PRIVATE ${T60_ROOT}/tests/window/damaged.rc)
endif()
# The windows whose opens end in runtime errors, in the child that shows them.
if(TARGET window_program)
  t60_window_resources(window_program ${T60_ROOT}/tests/window/layouts.wnd)
endif()

foreach(folder IN LISTS T60_TEST_FOLDERS)
  string(REPLACE "/" "_" sub ${folder})
  file(GLOB all_tests CONFIGURE_DEPENDS ${T60_ROOT}/tests/${folder}/*_test.cpp)
  set(core_tests)
  set(dll_tests)
  foreach(t IN LISTS all_tests)
    if(t MATCHES "_core_test\\.cpp$")
      list(APPEND core_tests ${t})
    else()
      list(APPEND dll_tests ${t})
    endif()
  endforeach()
  if(core_tests)
    add_executable(${sub}_core_tests ${core_tests})
    target_link_libraries(${sub}_core_tests PRIVATE t60core gtest_main)
    t60_module(${sub}_core_tests)
    target_include_directories(${sub}_core_tests PRIVATE ${T60_ROOT}/tests)
    gtest_discover_tests(${sub}_core_tests DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS "wine;core" TIMEOUT 120)
  endif()
  if(dll_tests)
    add_executable(${sub}_tests ${dll_tests})
    target_link_libraries(${sub}_tests PRIVATE t60runx t60testsupport gtest_main
                          user32 advapi32 oleaut32 ole32 shlwapi)
    if(T60_TEST_PROGRAM_TARGETS)
      add_dependencies(${sub}_tests ${T60_TEST_PROGRAM_TARGETS})
    endif()
    t60_module(${sub}_tests)
    gtest_discover_tests(${sub}_tests DISCOVERY_TIMEOUT 120
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                         PROPERTIES LABELS "wine" TIMEOUT 120)
  endif()
endforeach()

# The event tests' procedures and their windows.
if(TARGET window_events_tests)
  t60_window_resources(window_events_tests ${T60_ROOT}/tests/window/events/events.wnd)
endif()

if(TARGET window_tests)
  file(GLOB window_texts CONFIGURE_DEPENDS ${T60_ROOT}/tests/window/*.wnd)
  t60_window_resources(window_tests ${window_texts})
  target_sources(window_tests PRIVATE ${T60_ROOT}/tests/window/window_tests.rc)
  # The decompiler prints the built module's resource as its text was written.
  add_test(NAME wrc_decompiles_the_sample_module
           COMMAND ${T60_WRC} decompile $<TARGET_FILE:window_tests> SAMPLE_RSC
                   --expect ${T60_ROOT}/tests/window/sample.wnd)
  set_tests_properties(wrc_decompiles_the_sample_module PROPERTIES LABELS "tool")
endif()

# Benchmarks under wine: bench/*_bench.cpp against the DLL, bench/*_core_bench.cpp
# against the core library.
if(T60_HAVE_BENCHMARK)
  file(GLOB T60_BENCHES CONFIGURE_DEPENDS ${T60_ROOT}/bench/*_bench.cpp)
  foreach(src IN LISTS T60_BENCHES)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    if(name MATCHES "_core_bench$")
      target_link_libraries(${name} PRIVATE t60core benchmark::benchmark)
    else()
      target_link_libraries(${name} PRIVATE t60runx benchmark::benchmark user32)
    endif()
    t60_module(${name})
    target_include_directories(${name} PRIVATE ${T60_ROOT}/runtime ${T60_ROOT}/bench)
  endforeach()
  # libmpdec for i686 beside the DLL's decimal statements: 32-bit limbs, no assembly.
  t60_link_libmpdec(decimal_bench CONFIG_32 ANSI)
  # The event benchmark's loop runs on a window of the event tests.
  if(TARGET event_loop_bench)
    t60_window_resources(event_loop_bench ${T60_ROOT}/tests/window/events/events.wnd)
  endif()
  # The window benchmark opens the application's window.
  if(TARGET window_bench)
    t60_window_resources(window_bench ${T60_ROOT}/tests/window/download_dictations.wnd)
  endif()
endif()

# The start-up benchmark's pair (scripts/bench-startup.sh): the runtime's smallest
# program, and a static C program built by the same compiler as the anchor.
add_executable(startup_minimal ${T60_ROOT}/bench/startup/startup_minimal.cpp)
target_link_libraries(startup_minimal PRIVATE t60runx)
t60_module(startup_minimal)
add_executable(startup_hello ${T60_ROOT}/bench/startup/startup_hello.c)

# muparser beside the evaluator's benchmark, when its sources are given (scripts/setup.sh
# fetches Debian's): a static library built with this compiler and these options, as
# the runtime is.
if(T60_HAVE_BENCHMARK AND T60_MUPARSER_SOURCE AND EXISTS ${T60_MUPARSER_SOURCE}/src/muParser.cpp)
  add_library(muparser STATIC
    ${T60_MUPARSER_SOURCE}/src/muParser.cpp ${T60_MUPARSER_SOURCE}/src/muParserBase.cpp
    ${T60_MUPARSER_SOURCE}/src/muParserBytecode.cpp ${T60_MUPARSER_SOURCE}/src/muParserCallback.cpp
    ${T60_MUPARSER_SOURCE}/src/muParserError.cpp ${T60_MUPARSER_SOURCE}/src/muParserTokenReader.cpp)
  target_compile_definitions(muparser PUBLIC MUPARSER_STATIC)
  target_include_directories(muparser PUBLIC ${T60_MUPARSER_SOURCE}/include)
  target_compile_options(muparser PRIVATE -w)
  target_link_libraries(evaluator_bench PRIVATE muparser)
  target_compile_definitions(evaluator_bench PRIVATE T60_WITH_MUPARSER)
endif()

# The programs: the samples (each with the windows of its NAME.wnd, when it has one) and
# the application.
file(GLOB T60_SAMPLES CONFIGURE_DEPENDS ${T60_ROOT}/samples/*.cpp)
foreach(src IN LISTS T60_SAMPLES)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE t60runx user32)
  if(EXISTS ${T60_ROOT}/samples/${name}.wnd)
    t60_window_resources(${name} ${T60_ROOT}/samples/${name}.wnd)
  endif()
  t60_module(${name})
endforeach()
if(EXISTS ${T60_ROOT}/app/CMakeLists.txt)
  add_subdirectory(${T60_ROOT}/app ${CMAKE_BINARY_DIR}/app)
endif()
