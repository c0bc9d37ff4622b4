# Warnings for the project's own targets. The sanitizer build that `make test` runs treats
# them as errors, so none can creep in unnoticed; other builds only show them, so that a
# newer compiler's new warning does not stop someone from building a release.
function(vemo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(VEMO_SANITIZE)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
