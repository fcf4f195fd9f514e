# Read by cpack before it packs: the time in the packages, and for the
# .debs the shared library's dependencies. Every time in a package (its
# members, the archive headers) is SOURCE_DATE_EPOCH; when the environment
# does not give it, cmake/release_time.cmake finds one in the source, so
# that two builds of one commit, or of one release tarball, pack the same
# bytes.
include(${CPACK_TARNEX_SOURCE_DIR}/cmake/release_time.cmake)
tarnex_release_time("${CPACK_TARNEX_SOURCE_DIR}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")

# The shared library's dependencies (on the C library alone), as
# dpkg-shlibdeps finds them in the built library, for the package that
# CPack does not look into (see cmake/packaging.cmake).
function(tarnex_library_depends library out)
  find_program(dpkg_shlibdeps dpkg-shlibdeps)
  if(NOT dpkg_shlibdeps)
    set(${out} libc6 PARENT_SCOPE)
    return()
  endif()
  # It reads debian/control in the folder that it runs in.
  string(RANDOM LENGTH 12 name)
  set(dir "${CPACK_TARNEX_BINARY_DIR}/_CPack_Packages/shlibdeps-${name}")
  file(WRITE "${dir}/debian/control" "")
  execute_process(COMMAND ${dpkg_shlibdeps} -O "${library}" WORKING_DIRECTORY "${dir}"
    OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE failed)
  file(REMOVE_RECURSE "${dir}")
  if(failed OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps ${library} failed: ${errors}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
if(CPACK_GENERATOR STREQUAL "DEB")
  tarnex_library_depends("${CPACK_TARNEX_SHARED_LIBRARY}" CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS)
endif()
