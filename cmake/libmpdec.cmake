# libmpdec beside the decimal benchmarks, built from the sources that
# scripts/bench-libmpdec.sh fetches (T60_LIBMPDEC_SOURCE), with the flags of the build
# it joins: t60_link_libmpdec(target CONFIG...) links it into target and defines
# T60_WITH_LIBMPDEC there; without the sources it does nothing.
function(t60_link_libmpdec target)
  if(NOT (T60_LIBMPDEC_SOURCE AND EXISTS ${T60_LIBMPDEC_SOURCE}/mpdecimal.c) OR NOT TARGET ${target})
    return()
  endif()
  if(NOT TARGET mpdec)
    file(GLOB mpdec_sources ${T60_LIBMPDEC_SOURCE}/*.c)
    list(FILTER mpdec_sources EXCLUDE REGEX "/bench[^/]*\\.c$")
    file(WRITE ${CMAKE_BINARY_DIR}/libmpdec/pyconfig.h "/* libmpdec outside Python */\n")
    add_library(mpdec STATIC ${mpdec_sources})
    target_compile_definitions(mpdec PUBLIC ${ARGN})
    target_compile_options(mpdec PRIVATE -O2 -w)
    target_include_directories(mpdec PUBLIC ${T60_LIBMPDEC_SOURCE} ${CMAKE_BINARY_DIR}/libmpdec)
  endif()
  target_link_libraries(${target} PRIVATE mpdec)
  target_compile_definitions(${target} PRIVATE T60_WITH_LIBMPDEC)
endfunction()
