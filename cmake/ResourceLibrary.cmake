# jantrel_resource_dll(RC_FILE DLL_FILE [MACHINE x64|x86]): builds a resource-only PE DLL
# (PE32+ for x64, the default; PE32 for x86) from an .rc file with llvm-rc and lld-link.
# /brepro makes the bytes depend on the sources only.
# Both tools read any argument that begins with "/" as an option, so an absolute input path such
# as /check/... would be taken for "/c"; the inputs are therefore named relative to the work folder.
find_program(JANTREL_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(JANTREL_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)

function(jantrel_resource_dll rc dll)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MACHINE" "")
  if(NOT arg_MACHINE)
    set(arg_MACHINE x64)
  endif()
  get_filename_component(name ${dll} NAME_WE)
  get_filename_component(folder ${dll} DIRECTORY)
  string(MD5 tag "${dll}")
  set(work ${CMAKE_CURRENT_BINARY_DIR}/res-${tag})
  file(MAKE_DIRECTORY ${work})
  file(RELATIVE_PATH rc_input ${work} ${rc})
  add_custom_command(
    OUTPUT ${dll}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work} ${folder}
    COMMAND ${JANTREL_LLVM_RC} /C 65001 /FO ${work}/${name}.res ${rc_input}
    COMMAND ${JANTREL_LLD_LINK} /nologo /dll /noentry /machine:${arg_MACHINE} /brepro
            /implib:${work}/${name}.lib /out:${dll} ${name}.res
    WORKING_DIRECTORY ${work}
    DEPENDS ${rc}
    COMMENT "Building the resource library ${name}.DLL"
    VERBATIM)
endfunction()
