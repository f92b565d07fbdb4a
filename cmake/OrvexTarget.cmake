# Compiler settings for the project's own targets: strict warnings treated as errors.
# Third-party headers come in as system includes, so their warnings stay theirs.
function(orvex_strict target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
    -Werror)
endfunction()
