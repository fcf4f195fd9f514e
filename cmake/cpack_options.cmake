# Read by cpack before it packs. Every time in a package (its members, the
# archive headers) is SOURCE_DATE_EPOCH; when the environment does not give
# it, cmake/release_time.cmake finds one in the source, so that two builds of
# one commit, or of one release tarball, pack the same bytes.
include(${CPACK_TARNEX_SOURCE_DIR}/cmake/release_time.cmake)
tarnex_release_time("${CPACK_TARNEX_SOURCE_DIR}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
