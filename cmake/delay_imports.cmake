# Delay-loaded system libraries of the runtime DLL: each is loaded at the first call of
# one of its functions, not when a program starts, so that a batch program pays nothing
# for windows, OLE and the registry it never uses.
#
# How: for each library an import library of the delay-load kind is made from the
# toolchain's ordinary one (its names read with nm, written to a module-definition file,
# turned into a delay-import library by dlltool -y); the runtime links against those.
# mingw-w64's __delayLoadHelper2 (in libmingwex) loads the library and fills the slot.
#
# One catch, and the reason for the compile definitions below: GNU ld (binutils 2.40,
# sourceware bug 14339) keeps a delay-import stub only when its plain name (_Name@N) is
# referenced. A call made through the header's __declspec(dllimport) references only
# __imp__Name@N; ld then drops the stub and leaves the slot 0, and the first call jumps
# to address 0. Defining the library's own "building myself" macro (_USER32_ ...) makes
# the Windows headers declare its functions without dllimport, so calls go through the
# stub. The check after linking (ACTION check below) fails the build if any function of
# these libraries is still reached through __imp_ alone.
#
# Used two ways: included by windows.cmake (defines t60_delay_import), and as a script
# (cmake -DACTION=library|check ... -P delay_imports.cmake) by the build steps it adds.

if(CMAKE_SCRIPT_MODE_FILE)
  if(ACTION STREQUAL "library")
    # -DNM -DDLLTOOL -DIMPORT_LIB -DDLL_NAME -DDEF -DOUT
    execute_process(COMMAND ${NM} ${IMPORT_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "nm failed on ${IMPORT_LIB}")
    endif()
    # Import members define __imp__Name (I) for every export and _Name (T) for
    # functions; a name without a stub is data.
    string(REGEX MATCHALL "[0-9a-f]+ I __imp__[^\n]+" imports "${symbols}")
    string(REGEX MATCHALL "[0-9a-f]+ T _[^\n]+" stubs "${symbols}")
    list(TRANSFORM stubs REPLACE "^[0-9a-f]+ T _" "")
    set(def "LIBRARY ${DLL_NAME}\nEXPORTS\n")
    set(seen)
    foreach(line IN LISTS imports)
      string(REGEX REPLACE "^[0-9a-f]+ I __imp__" "" name "${line}")
      list(FIND seen "${name}" known)
      if(NOT known EQUAL -1)
        continue()
      endif()
      list(APPEND seen "${name}")
      list(FIND stubs "${name}" stub)
      if(stub EQUAL -1)
        string(APPEND def "    ${name} DATA\n")
      else()
        string(APPEND def "    ${name}\n")
      endif()
    endforeach()
    file(WRITE ${DEF} "${def}")
    # -k: the names in the table lose their @N, as the system libraries export them.
    execute_process(COMMAND ${DLLTOOL} -k -d ${DEF} -y ${OUT} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dlltool could not make ${OUT}")
    endif()
  elseif(ACTION STREQUAL "check")
    # -DNM -DMODULE -DDEFS (a ;-separated list, passed with | in its place)
    string(REPLACE "|" ";" DEFS "${DEFS}")
    set(delayed)
    foreach(def IN LISTS DEFS)
      file(STRINGS ${def} lines REGEX "^    ")
      list(TRANSFORM lines STRIP)
      list(APPEND delayed ${lines})
    endforeach()
    execute_process(COMMAND ${NM} ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "nm failed on ${MODULE}")
    endif()
    string(REGEX MATCHALL "[0-9a-f]+ I __imp__[^\n]+" imports "${symbols}")
    set(broken)
    foreach(line IN LISTS imports)
      string(REGEX REPLACE "^[0-9a-f]+ I __imp__" "" name "${line}")
      list(FIND delayed "${name}" is_delayed)
      if(is_delayed EQUAL -1)
        continue()
      endif()
      string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${name}")
      if(NOT symbols MATCHES "\n[0-9a-f]+ T _${pattern}\n")
        list(APPEND broken ${name})
      endif()
    endforeach()
    if(broken)
      list(JOIN broken " " names)
      message(FATAL_ERROR "${MODULE}: reached only through __imp_, so their delay-load "
              "stubs were dropped and the first call would jump to 0: ${names}. Declare "
              "them without dllimport (see cmake/delay_imports.cmake).")
    endif()
  else()
    message(FATAL_ERROR "ACTION must be library or check")
  endif()
  return()
endif()

# Each delay-loaded library with the macro that makes its headers drop dllimport.
set(T60_DELAY_LOADED
  user32:_USER32_ gdi32:_GDI32_ advapi32:_ADVAPI32_ oleaut32:_OLEAUT32_ ole32:_OLE32_
  shell32:_SHELL32_ comdlg32:_COMDLG32_ shlwapi:_SHLWAPI_ comctl32:_COMCTL32_)

# Links target against delay-import libraries of T60_DELAY_LOADED, and checks the linked
# module afterwards (before anything strips its symbols).
function(t60_delay_import target)
  set(dir ${CMAKE_BINARY_DIR}/delay_imports)
  file(MAKE_DIRECTORY ${dir})
  set(libs)
  set(defs)
  foreach(entry IN LISTS T60_DELAY_LOADED)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 macro)
    find_library(T60_IMPORT_LIB_${name} ${name} REQUIRED)
    string(TOUPPER "${name}.dll" dll)
    set(out ${dir}/lib${name}_delay.a)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DACTION=library -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
              -DIMPORT_LIB=${T60_IMPORT_LIB_${name}} -DDLL_NAME=${dll}
              -DDEF=${dir}/${name}.def -DOUT=${out} -P ${T60_ROOT}/cmake/delay_imports.cmake
      DEPENDS ${T60_IMPORT_LIB_${name}} ${T60_ROOT}/cmake/delay_imports.cmake
      BYPRODUCTS ${dir}/${name}.def
      COMMENT "Delay-import library for ${dll}"
      VERBATIM)
    list(APPEND libs ${out})
    list(APPEND defs ${dir}/${name}.def)
    target_compile_definitions(${target} PRIVATE ${macro})
  endforeach()
  add_custom_target(${target}_delay_imports DEPENDS ${libs})
  add_dependencies(${target} ${target}_delay_imports)
  target_link_libraries(${target} PRIVATE ${libs})
  list(JOIN defs "|" def_list)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DACTION=check -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${target}>
            -DDEFS=${def_list} -P ${T60_ROOT}/cmake/delay_imports.cmake
    VERBATIM)
endfunction()
