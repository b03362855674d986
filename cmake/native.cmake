# The native build: the platform-neutral core under AddressSanitizer and UBSan, with
# its tests, benchmarks (optimised, without sanitizers) and fuzz targets (clang only).
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
set(T60_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                 -fno-omit-frame-pointer)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

function(t60_core_library name)
  add_library(${name} STATIC ${T60_CORE_SOURCES} ${T60_POSIX_SOURCES})
  target_include_directories(${name} PUBLIC ${T60_ROOT}/runtime)
  target_link_libraries(${name} PUBLIC pthread)
endfunction()

t60_core_library(t60core)
target_compile_options(t60core PUBLIC ${T60_SANITIZE})
target_link_options(t60core PUBLIC ${T60_SANITIZE})

foreach(sub IN LISTS T60_TEST_SUBSYSTEMS)
  file(GLOB core_tests CONFIGURE_DEPENDS ${T60_ROOT}/tests/${sub}/*_core_test.cpp)
  if(core_tests)
    add_executable(${sub}_core_tests ${core_tests})
    target_link_libraries(${sub}_core_tests PRIVATE t60core GTest::gtest_main)
    target_include_directories(${sub}_core_tests PRIVATE ${T60_ROOT}/tests)
    gtest_discover_tests(${sub}_core_tests PROPERTIES LABELS "native;core" TIMEOUT 300)
  endif()
endforeach()

# The decimal engine once more as the 32-bit Windows build computes (no 128-bit
# integers, no SSE2), so that its algorithms meet the differential test here too.
file(GLOB decimal_core_tests CONFIGURE_DEPENDS ${T60_ROOT}/tests/values/decimal_*_core_test.cpp
     ${T60_ROOT}/tests/values/decimal_core_test.cpp)
t60_core_library(t60core_narrow)
target_compile_definitions(t60core_narrow PUBLIC T60_DEC_NARROW)
target_compile_options(t60core_narrow PUBLIC ${T60_SANITIZE})
target_link_options(t60core_narrow PUBLIC ${T60_SANITIZE})
add_executable(decimal_narrow_core_tests ${decimal_core_tests})
target_link_libraries(decimal_narrow_core_tests PRIVATE t60core_narrow GTest::gtest_main)
target_include_directories(decimal_narrow_core_tests PRIVATE ${T60_ROOT}/tests)
gtest_discover_tests(decimal_narrow_core_tests TEST_PREFIX "Narrow."
                     PROPERTIES LABELS "native;core" TIMEOUT 300)

if(benchmark_FOUND)
  t60_core_library(t60core_fast)
  target_compile_options(t60core_fast PUBLIC -O2)
  file(GLOB T60_CORE_BENCHES CONFIGURE_DEPENDS ${T60_ROOT}/bench/*_core_bench.cpp)
  foreach(src IN LISTS T60_CORE_BENCHES)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE t60core_fast benchmark::benchmark)
    target_include_directories(${name} PRIVATE ${T60_ROOT}/bench)
  endforeach()
  # libmpdec beside the decimal engine, when its sources are given
  # (scripts/bench-libmpdec.sh fetches them).
  if(T60_LIBMPDEC_SOURCE AND EXISTS ${T60_LIBMPDEC_SOURCE}/mpdecimal.c)
    file(GLOB mpdec_sources ${T60_LIBMPDEC_SOURCE}/*.c)
    list(FILTER mpdec_sources EXCLUDE REGEX "/bench[^/]*\\.c$")
    file(WRITE ${CMAKE_BINARY_DIR}/libmpdec/pyconfig.h "/* libmpdec outside Python */\n")
    add_library(mpdec STATIC ${mpdec_sources})
    target_compile_definitions(mpdec PUBLIC CONFIG_64 ASM)
    target_compile_options(mpdec PRIVATE -O2 -w)
    target_include_directories(mpdec PUBLIC ${T60_LIBMPDEC_SOURCE} ${CMAKE_BINARY_DIR}/libmpdec)
    target_link_libraries(decimal_core_bench PRIVATE mpdec)
    target_compile_definitions(decimal_core_bench PRIVATE T60_WITH_LIBMPDEC)
  endif()
endif()

# Fuzz targets: fuzz/NAME_fuzz.cpp, built with clang's libFuzzer when the compiler is clang.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  file(GLOB T60_FUZZERS CONFIGURE_DEPENDS ${T60_ROOT}/fuzz/*_fuzz.cpp)
  if(T60_FUZZERS)
    add_library(t60core_fuzz STATIC ${T60_CORE_SOURCES} ${T60_POSIX_SOURCES})
    target_include_directories(t60core_fuzz PUBLIC ${T60_ROOT}/runtime)
    target_compile_options(t60core_fuzz PUBLIC -fsanitize=fuzzer-no-link,address,undefined)
    foreach(src IN LISTS T60_FUZZERS)
      get_filename_component(name ${src} NAME_WE)
      add_executable(${name} ${src})
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_libraries(${name} PRIVATE t60core_fuzz pthread)
      target_include_directories(${name} PRIVATE ${T60_ROOT}/tests)
    endforeach()
  endif()
endif()
