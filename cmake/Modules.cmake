# For code that ends up in a module. A module exports only its entry points: its own
# classes stay hidden, so two modules' classes of the same name can never resolve to each
# other's. Without -fno-gnu-unique, GCC would still make the static locals of inline
# functions (member tables, function-local singletons) process-wide unique symbols, and a
# module whose class has the name of a class in a module loaded earlier would run that
# module's code. Clang makes no such symbols.
function(vemo_module_code target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# A module is a shared object loaded at run time; it links the shared runtime so that
# it sees the same event loop and registries as the program that loads it.
function(vemo_add_module target)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_libraries(${target} PRIVATE platform)
  vemo_module_code(${target})
  vemo_warnings(${target})
endfunction()

# A test program for one folder, registered with CTest.
function(vemo_add_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE platform platform_testing GTest::gtest GTest::gmock GTest::gtest_main)
  vemo_warnings(${target})
  include(GoogleTest)
  # Parameterised cases are named by index: their values print as raw bytes.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# A test that fails when the program loads any of the named libraries ("SDL2", "curl").
function(vemo_forbid_libraries target)
  add_test(NAME ${target}_loads_only_what_it_uses
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DFORBIDDEN=${ARGN}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/LoadedLibraries.cmake)
endfunction()

# A test that fails when the module file exports more than the entry points named.
function(vemo_check_module_exports target)
  add_test(NAME ${target}_exports_only_its_entry_points
           COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${target}> "-DALLOWED=${ARGN}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/ModuleExports.cmake)
endfunction()
