# find_package(tarnex): the targets tarnex::tarnex (the shared library) and
# tarnex::tarnex_static (libtarnex.a).
include("${CMAKE_CURRENT_LIST_DIR}/tarnex-targets.cmake")

# libtarnex.a needs the C library alone, not the C++ runtime that CMake
# expects of a library built from C++: a C program links it as C.
get_target_property(tarnex_configurations tarnex::tarnex_static IMPORTED_CONFIGURATIONS)
foreach(tarnex_configuration ${tarnex_configurations})
  set_property(TARGET tarnex::tarnex_static
    PROPERTY IMPORTED_LINK_INTERFACE_LANGUAGES_${tarnex_configuration} C)
endforeach()
unset(tarnex_configuration)
unset(tarnex_configurations)
