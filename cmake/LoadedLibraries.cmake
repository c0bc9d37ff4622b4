# Checks that a program does not load a shared library it has no use for: with
# -DPROGRAM=<file> -DFORBIDDEN=<name;name...>, fails when `ldd` lists a library whose file
# name starts with lib<name>. Run as a test (vemo_forbid_libraries), so that a link line
# that pulls SDL, curl or sodium back into a small tool is caught.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
foreach(name IN LISTS FORBIDDEN)
  string(REGEX MATCH "lib${name}[^ \t\n]*" found "${loaded}")
  if(found)
    message(FATAL_ERROR "${PROGRAM} loads ${found}")
  endif()
endforeach()
