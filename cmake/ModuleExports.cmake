# Checks what a module file exports: with -DMODULE=<file> -DALLOWED=<name;name...>, fails
# when `nm -D` lists a defined symbol that is not one of the names allowed. Run as a test
# (vemo_check_module_exports), so that a module whose classes leak into the process's
# symbol table, where another module's could resolve to them, is caught.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND nm -D --defined-only --format=posix ${MODULE} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm -D ${MODULE} failed")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(extra)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ ]+" name "${line}")
  if(name AND NOT name IN_LIST ALLOWED)
    list(APPEND extra ${name})
  endif()
endforeach()
if(extra)
  list(LENGTH extra count)
  list(SUBLIST extra 0 5 first)
  message(FATAL_ERROR "${MODULE} exports ${count} symbols beyond its entry points, among them ${first}")
endif()
