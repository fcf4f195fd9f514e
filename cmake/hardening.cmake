# Hardening and reproducibility of the programs, for every build and not
# only a package's, so that what the tests run is what gets installed.

# The toolchain's version strings that each object leaves in .comment tell
# a user nothing.
function(drop_comment_section target)
  if(CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# The same bytes from any build directory: paths that reach the objects
# (debug information, __FILE__) are written relative to the tree.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# The Windows programs have hardening of their own from the linker's
# defaults; what follows is for ELF and glibc.
if(WIN32)
  return()
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection)
# The checked string and memory functions need the optimiser's view of
# object sizes, and the sanitizers check the same calls themselves.
if(NOT (TARNEX_SANITIZE OR TARNEX_FUZZ OR TARNEX_TSAN))
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(LINKER:-z,relro,-z,now)
