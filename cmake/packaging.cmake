# Installation and packages. On Linux: bin/tarnex, the manual page and the
# README, packed by `cpack -G DEB`. For Windows: tarnex.exe and a README with
# CR LF line ends at the top of the tree, packed by `cpack -G ZIP`.
include(GNUInstallDirs)

if(WIN32)
  # Notepad and its kin expect CR LF.
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  string(REPLACE "\r\n" "\n" readme "${readme}")
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
  install(TARGETS tarnex RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME "tarnex-${PROJECT_VERSION}-win32")
  else()
    set(CPACK_PACKAGE_FILE_NAME "tarnex-${PROJECT_VERSION}-win64")
  endif()
else()
  install(TARGETS tarnex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tarnex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME tarnex)
set(CPACK_PACKAGE_VENDOR "the tarnex developers")
set(CPACK_PACKAGE_CONTACT "tarnex developers <tarnex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Shift_JIS text to 7-bit JIS (ISO-2022-JP)")
set(CPACK_PACKAGE_DESCRIPTION
  "tarnex reads Japanese text in Shift_JIS from a file or standard input and\n"
  "writes it as 7-bit JIS (ISO-2022-JP) with CR LF line ends, byte for byte,\n"
  "in constant memory, never failing on malformed input.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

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
