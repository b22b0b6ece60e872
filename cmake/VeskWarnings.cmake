# Our own targets compile warning-free under -Wall -Wextra; the presets turn warnings into errors.
function(vesk_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
