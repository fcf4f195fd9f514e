# libtarnex, the converter for other programs: a shared object
# (libtarnex.so.1; tarnex.dll with its import library on Windows) and a
# static library (libtarnex.a), both from the converter's own objects and
# lib/tarnex.cpp, with the one header lib/tarnex.h.
#
# The shared object's name keeps its number (TARNEX_SOVERSION) for as long
# as every program built against an earlier release runs with this one;
# TARNEX_LIB_VERSION's minor number counts the releases that add to it.
set(TARNEX_SOVERSION 1)
set(TARNEX_LIB_VERSION 1.0.0)

# The header names the release too, for callers to test at compile time.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/lib/tarnex.h header_version REGEX "^#define TARNEX_VERSION ")
if(NOT header_version MATCHES "\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "lib/tarnex.h gives the release as ${header_version}, not ${PROJECT_VERSION}")
endif()

# The names that the shared object exports are chosen at the link, not in
# the header: by lib/tarnex.map on ELF systems, by lib/tarnex.def for the
# DLL. So lib/tarnex.cpp keeps the default visibility that those lists
# need, and the header declares plain C functions on every system.
add_library(libtarnex SHARED lib/tarnex.cpp ${engine_objects})
add_library(libtarnex_static STATIC lib/tarnex.cpp ${engine_objects})
foreach(target libtarnex libtarnex_static)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} INTERFACE
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/lib> $<INSTALL_INTERFACE:include>)
  target_compile_options(${target} PRIVATE ${engine_options})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tarnex POSITION_INDEPENDENT_CODE ON)
endforeach()
set_target_properties(libtarnex PROPERTIES VERSION ${TARNEX_LIB_VERSION} SOVERSION ${TARNEX_SOVERSION})
if(WIN32)
  # tarnex.dll, as Windows names its DLLs, beside tarnex.exe; the import
  # library keeps its lib prefix (libtarnex.dll.a), which -ltarnex finds.
  target_sources(libtarnex PRIVATE lib/tarnex.def)
  set_target_properties(libtarnex PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Only the tarnex_ names leave the shared object, and it needs nothing
  # but the C library: the C++ runtime library, unused, is not linked.
  target_link_options(libtarnex PRIVATE
    LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/lib/tarnex.map
    LINKER:--no-undefined LINKER:--as-needed)
  set_property(TARGET libtarnex APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lib/tarnex.map)
endif()
drop_comment_section(libtarnex)
drop_comment_section(libtarnex_static)
