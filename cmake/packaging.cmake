# Installation and packages. On Linux, three Debian packages made by
# `cpack -G DEB`, one for each component below:
#   tarnex          (program)      bin/tarnex, tarnex(1), the README, the
#                                  change log and the copyright file
#   libtarnex1      (library)      libtarnex.so.1, its change log and
#                                  copyright file
#   libtarnex-dev   (development)  tarnex.h, libtarnex.a, the libtarnex.so
#                                  link, tarnex.pc, the CMake package,
#                                  tarnex(3), its change log and copyright
# For Windows: tarnex.exe, tarnex.dll with its import library, tarnex.h,
# the README and the licence with CR LF line ends at the top of the tree,
# packed by `cpack -G ZIP`. Every package comes out the same from any build
# of one commit (see cmake/cpack_options.cmake).

# A Debian system's library directory is its multiarch one (for example
# lib/x86_64-linux-gnu), under /usr/local too, where the dynamic linker,
# pkg-config and CMake look as well; GNUInstallDirs gives it for /usr alone,
# and the .deb, packed from the rules of this build, wants it. A build
# folder configured before this rule keeps GNUInstallDirs' "lib" unless it
# is taken again here, once.
if(CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version AND NOT TARNEX_LIBDIR_SET)
  get_property(libdir_was CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
  if(NOT DEFINED CMAKE_INSTALL_LIBDIR OR
     (CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND libdir_was STREQUAL "Object code libraries (lib)"))
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
      "Object code libraries (lib, or lib/MULTIARCH on Debian)" FORCE)
  endif()
  set(TARNEX_LIBDIR_SET ON CACHE INTERNAL "")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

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
  install(FILES ${PROJECT_BINARY_DIR}/${name} DESTINATION . COMPONENT program)
endfunction()

# Debian wants manual pages and change logs compressed, and gzip -n keeps
# the file's name and time out of the bytes. The file is NAME in the build
# folder.
function(gzip_file source name)
  find_program(GZIP gzip REQUIRED)
  set(out ${PROJECT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${GZIP} ${source} ${out}
    DEPENDS ${source} VERBATIM)
  add_custom_target(${name}_file ALL DEPENDS ${out})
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

# The library's package is named after its shared object's name, as
# Debian asks: libtarnex.so.1 is in libtarnex1.
set(library_package libtarnex${TARNEX_SOVERSION})
set(exported_functions)
file(STRINGS ${PROJECT_SOURCE_DIR}/lib/libtarnex.symbols symbol_lines REGEX "^ tarnex_")
foreach(line ${symbol_lines})
  string(REGEX REPLACE "^ ([a-z_0-9]+)@.*" "\\1" name "${line}")
  list(APPEND exported_functions ${name})
endforeach()

if(WIN32)
  install(TARGETS tarnex RUNTIME DESTINATION . COMPONENT program)
  install(TARGETS libtarnex RUNTIME DESTINATION . COMPONENT library
    ARCHIVE DESTINATION . COMPONENT development)
  install(FILES ${PROJECT_SOURCE_DIR}/lib/tarnex.h DESTINATION . COMPONENT development)
  install_crlf_text(${PROJECT_SOURCE_DIR}/README.md README.txt)
  install_crlf_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME "tarnex-${PROJECT_VERSION}-win32")
  else()
    set(CPACK_PACKAGE_FILE_NAME "tarnex-${PROJECT_VERSION}-win64")
  endif()
else()
  install(TARGETS tarnex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  gzip_file(${PROJECT_SOURCE_DIR}/docs/tarnex.1 tarnex.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/tarnex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT program)

  # A shared object is not a program: mode 0644, as Debian wants.
  install(TARGETS libtarnex EXPORT tarnex_targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(TARGETS libtarnex_static EXPORT tarnex_targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  set_target_properties(libtarnex PROPERTIES EXPORT_NAME tarnex)
  set_target_properties(libtarnex_static PROPERTIES EXPORT_NAME tarnex_static)
  install(FILES ${PROJECT_SOURCE_DIR}/lib/tarnex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT development)

  # find_package(tarnex): tarnex::tarnex and tarnex::tarnex_static. Any
  # later release serves a program built for an earlier one, for as long
  # as the shared object keeps its name.
  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tarnex)
  install(EXPORT tarnex_targets NAMESPACE tarnex:: FILE tarnex-targets.cmake
    DESTINATION ${cmake_dir} COMPONENT development)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/tarnex-config-version.cmake
    COMPATIBILITY AnyNewerVersion)
  install(FILES ${PROJECT_SOURCE_DIR}/lib/tarnex-config.cmake
    ${PROJECT_BINARY_DIR}/tarnex-config-version.cmake DESTINATION ${cmake_dir} COMPONENT development)

  # tarnex.pc names the prefix that the files are installed under, which
  # is known only when they are: /usr in the .deb, or what
  # `cmake --install --prefix` gives.
  set(install_prefix "@CMAKE_INSTALL_PREFIX@")
  configure_file(${PROJECT_SOURCE_DIR}/lib/tarnex.pc.in ${PROJECT_BINARY_DIR}/tarnex.pc.in @ONLY)
  install(CODE "
    configure_file(\"${PROJECT_BINARY_DIR}/tarnex.pc.in\" \"${PROJECT_BINARY_DIR}/tarnex.pc\" @ONLY)
    " COMPONENT development)
  install(FILES ${PROJECT_BINARY_DIR}/tarnex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)

  # tarnex(3), and a link to it for each function that it describes, so
  # that `man tarnex_convert` finds it.
  gzip_file(${PROJECT_SOURCE_DIR}/docs/tarnex.3 tarnex.3.gz)
  set(man3 ${PROJECT_BINARY_DIR}/man3)
  file(MAKE_DIRECTORY ${man3})
  set(man3_links)
  foreach(name ${exported_functions})
    file(CREATE_LINK tarnex.3.gz ${man3}/${name}.3.gz SYMBOLIC)
    list(APPEND man3_links ${man3}/${name}.3.gz)
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/tarnex.3.gz ${man3_links}
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)

  # Each package's own change log and copyright file, in its own folder
  # of /usr/share/doc, as Debian wants.
  write_debian_changelog(${PROJECT_BINARY_DIR}/changelog)
  gzip_file(${PROJECT_BINARY_DIR}/changelog changelog.gz)
  write_debian_copyright(${PROJECT_BINARY_DIR}/copyright)
  foreach(package_component tarnex:program ${library_package}:library libtarnex-dev:development)
    string(REPLACE ":" ";" package_component ${package_component})
    list(GET package_component 0 package)
    list(GET package_component 1 component)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/copyright
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME tarnex)
set(CPACK_PACKAGE_VENDOR "the tarnex developers")
set(CPACK_PACKAGE_CONTACT "${TARNEX_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
set(CPACK_TARNEX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TARNEX_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_COMPONENTS_ALL program library development)

# One .deb for each component, each described by its own first line (the
# summary) and the text under it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE tarnex)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(about_library
  "libtarnex converts Japanese text in Shift_JIS to 7-bit JIS (ISO-2022-JP) in\n"
  "memory, as the tarnex program does, byte for byte: a whole buffer at once,\n"
  "or a text that comes in pieces. It allocates nothing and may be called\n"
  "from any number of threads at once.\n\n")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tarnex)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "convert Shift_JIS text to 7-bit JIS (ISO-2022-JP)\n"
  "tarnex reads Japanese text in Shift_JIS from a file or standard input and\n"
  "writes it as 7-bit JIS (ISO-2022-JP) with CR LF line ends, byte for byte,\n"
  "in constant memory, never failing on malformed input.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
  "Shift_JIS to 7-bit JIS (ISO-2022-JP) conversion library\n"
  ${about_library}
  "This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtarnex-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${library_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "Shift_JIS to 7-bit JIS (ISO-2022-JP) conversion library - development files\n"
  ${about_library}
  "This package holds the header, the static library, the pkg-config file,\n"
  "the CMake package and the manual page tarnex(3).")
foreach(component PROGRAM LIBRARY DEVELOPMENT)
  string(REPLACE ";" "" CPACK_DEBIAN_${component}_DESCRIPTION "${CPACK_DEBIAN_${component}_DESCRIPTION}")
endforeach()

# CPack has no setting for the Multi-Arch field: it goes on a line of its
# own after the Priority field's. The program serves any architecture's
# callers; the libraries of several architectures install side by side.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_PRIORITY "optional\nMulti-Arch: foreign")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_PRIORITY "optional\nMulti-Arch: same")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_PRIORITY "optional\nMulti-Arch: same")

find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

# The shared library's package tells dpkg which package provides
# libtarnex.so.1 and since which release each name (shlibs, symbols), and
# has ldconfig run through its trigger (triggers). CPack would add scripts
# that call ldconfig themselves wherever it looks into the package's shared
# objects, as it does for its dependencies: cmake/cpack_options.cmake finds
# those with dpkg-shlibdeps instead.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
set(CPACK_TARNEX_SHARED_LIBRARY ${PROJECT_BINARY_DIR}/libtarnex.so.${TARNEX_LIB_VERSION})
set(control ${PROJECT_BINARY_DIR}/debian-control)
configure_file(${PROJECT_SOURCE_DIR}/lib/libtarnex.symbols ${control}/symbols COPYONLY)
file(WRITE ${control}/shlibs "libtarnex ${TARNEX_SOVERSION} ${library_package} (>= ${PROJECT_VERSION})\n")
file(WRITE ${control}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${control}/shlibs ${control}/symbols ${control}/triggers)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
