# The window resources of modules, built from their text by the window-record tool
# (tools/wrc), which is compiled for and run on the build machine.
#
#   t60_window_resources(target text...)
#
# compiles each text (tools/wrc/window_text.h describes it) into a resource file and
# links it into the target as resource type "DABDUMP", named after the text's module key
# ("VoxFetch$VoxFe001" gives "VOXFE001_RSC"), as the runtime looks for it.
find_program(T60_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(T60_WRC ${CMAKE_BINARY_DIR}/host/wrc)
file(GLOB T60_WRC_HEADERS CONFIGURE_DEPENDS ${T60_ROOT}/tools/wrc/*.h ${T60_ROOT}/runtime/window/resources/*.h)
file(GLOB T60_WRC_RUNTIME CONFIGURE_DEPENDS ${T60_ROOT}/runtime/window/resources/*.cpp)
add_custom_command(OUTPUT ${T60_WRC}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${T60_HOST_CXX} -std=c++20 -O1 -Wall -I${T60_ROOT}/runtime -I${T60_ROOT}/tools/wrc
          ${T60_WRC_MAIN} ${T60_WRC_SOURCES} ${T60_WRC_RUNTIME} -o ${T60_WRC}
  DEPENDS ${T60_WRC_MAIN} ${T60_WRC_SOURCES} ${T60_WRC_RUNTIME} ${T60_WRC_HEADERS}
  COMMENT "Building the window-record tool for the build machine"
  VERBATIM)
add_custom_target(wrc_host DEPENDS ${T60_WRC})

function(t60_window_resources target)
  foreach(text IN LISTS ARGN)
    get_filename_component(text ${text} ABSOLUTE)
    get_filename_component(name ${text} NAME_WE)
    set(out ${CMAKE_BINARY_DIR}/window_resources/${target})
    add_custom_command(OUTPUT ${out}/${name}.bin ${out}/${name}.rc
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${T60_WRC} compile ${text} ${out}/${name}.bin ${out}/${name}.rc
      DEPENDS ${text} ${T60_WRC}
      COMMENT "Compiling the window records of ${name}"
      VERBATIM)
    set_source_files_properties(${out}/${name}.rc PROPERTIES GENERATED TRUE OBJECT_DEPENDS ${out}/${name}.bin)
    target_sources(${target} PRIVATE ${out}/${name}.rc)
  endforeach()
endfunction()
