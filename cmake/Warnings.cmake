# Warnings for the project's own targets: call client_warnings(<target>).
function(client_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
