# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer.
option(VEMO_SANITIZE "Build with ASan and UBSan" OFF)
if(VEMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
