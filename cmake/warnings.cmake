# Warnings, scoped to the targets that name them. QUORVANE_WERROR (on in CI:
# .ci/run and the make targets) turns every warning into an error.
option(QUORVANE_WERROR "Treat compiler warnings as errors" OFF)

function(quorvane_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(QUORVANE_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion
                                           -Wshadow -Wold-style-cast)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 warns falsely about std::string concatenation at -O2 (its
    # -Wrestrict false positive, fixed in g++ 13).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(QUORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
