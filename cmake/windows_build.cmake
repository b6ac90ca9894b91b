# Windows cross build: what the build needs beyond the toolchain file.
#
# Header-only libraries of the build machine that host code may use as they are
# (nlohmann-json, CLI11, and tinygltf, whose implementation exchange/tinygltf.cpp builds). The
# cross compiler must not see /usr/include itself (its C library headers are Linux's), so
# only the library's own folder or header is linked into a private include directory.
set(TAVENCAM_WINDOWS_INCLUDE ${CMAKE_BINARY_DIR}/windows-include)
file(MAKE_DIRECTORY ${TAVENCAM_WINDOWS_INCLUDE})
foreach(lib nlohmann CLI tiny_gltf.h)
  if(EXISTS /usr/include/${lib} AND NOT EXISTS ${TAVENCAM_WINDOWS_INCLUDE}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${TAVENCAM_WINDOWS_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM ${TAVENCAM_WINDOWS_INCLUDE})
# The package's own CMake file would point the cross compiler at /usr/include; the same
# target name stands for the private folder instead.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${TAVENCAM_WINDOWS_INCLUDE})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TAVENCAM_WINDOWS_INCLUDE})
