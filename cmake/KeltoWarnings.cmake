# Our own targets build with warnings as errors; third-party code does not.
# -Wdate-time: a build date or time in the code would make every build's bytes
# differ.
function(kelto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wdate-time -Werror)
endfunction()
