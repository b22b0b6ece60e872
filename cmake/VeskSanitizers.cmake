if(VESK_SANITIZE)
  # Every finding ends the test that caused it instead of scrolling past.
  set(VESK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${VESK_SANITIZER_FLAGS})
  add_link_options(${VESK_SANITIZER_FLAGS})
endif()
