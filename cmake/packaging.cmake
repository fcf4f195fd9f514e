# Installation and packages. On Linux: bin/tarnex, the manual page, the
# README, the change log and the copyright file, packed by `cpack -G DEB`.
# For Windows: tarnex.exe, the README and the licence with CR LF line ends at
# the top of the tree, packed by `cpack -G ZIP`. Both packages come out the
# same from any build of one commit (see cmake/cpack_options.cmake).
include(GNUInstallDirs)

set(TARNEX_MAINTAINER "tarnex developers <tarnex@example.org>" CACHE STRING
  "Maintainer of the .deb, as \"name <address>\"; set it to who builds the package")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.awk)

# Notepad and its kin expect CR LF.
function(install_crlf_text source name)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/${name} "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/${name} DESTINATION .)
endfunction()

# Debian wants manual pages and change logs compressed, and gzip -n keeps
# the file's name and time out of the bytes.
function(install_gzipped source name destination)
  find_program(GZIP gzip REQUIRED)
  set(out ${PROJECT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${GZIP} ${source} ${out}
    DEPENDS ${source} VERBATIM)
  add_custom_target(${name}_file ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${destination})
endfunction()

# The licence in Debian's machine-readable form: the notice and the terms
# come from LICENSE, each line of the terms indented, blank lines as " .".
function(write_debian_copyright out)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$" found "${license}")
  set(holders "${CMAKE_MATCH_1}")
  set(terms "${CMAKE_MATCH_2}")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${out}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holders}\n"
    "License: Expat\n"
    " ${terms}\n")
endfunction()

# CHANGELOG.md in the form of a Debian change log (cmake/debian_changelog.awk),
# which must begin with this release.
function(write_debian_changelog out)
  execute_process(COMMAND awk -v package=${PROJECT_NAME} -v maintainer=${TARNEX_MAINTAINER}
      -f ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.awk ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    OUTPUT_FILE ${out} RESULT_VARIABLE failed)
  file(STRINGS ${out} latest LIMIT_COUNT 1)
  if(failed OR NOT latest MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "CHANGELOG.md must begin with the release ${PROJECT_VERSION}")
  endif()
endfunction()

if(WIN32)
  install(TARGETS tarnex RUNTIME DESTINATION .)
  install_crlf_text(${PROJECT_SOURCE_DIR}/README.md README.txt)
  install_crlf_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME "tarnex-${PROJECT_VERSION}-win32")
  else()
    set(CPACK_PACKAGE_FILE_NAME "tarnex-${PROJECT_VERSION}-win64")
  endif()
else()
  install(TARGETS tarnex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install_gzipped(${PROJECT_SOURCE_DIR}/docs/tarnex.1 tarnex.1.gz ${CMAKE_INSTALL_MANDIR}/man1)
  write_debian_changelog(${PROJECT_BINARY_DIR}/changelog)
  install_gzipped(${PROJECT_BINARY_DIR}/changelog changelog.gz ${CMAKE_INSTALL_DOCDIR})
  write_debian_copyright(${PROJECT_BINARY_DIR}/copyright)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME tarnex)
set(CPACK_PACKAGE_VENDOR "the tarnex developers")
set(CPACK_PACKAGE_CONTACT "${TARNEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Shift_JIS text to 7-bit JIS (ISO-2022-JP)")
set(CPACK_PACKAGE_DESCRIPTION
  "tarnex reads Japanese text in Shift_JIS from a file or standard input and\n"
  "writes it as 7-bit JIS (ISO-2022-JP) with CR LF line ends, byte for byte,\n"
  "in constant memory, never failing on malformed input.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
set(CPACK_TARNEX_SOURCE_DIR ${PROJECT_SOURCE_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

include(CPack)
