# Tests in the Windows cross build.
#
# GoogleTest is built from Debian's source package with the cross compiler. Windows
# executables can't be run at build time, so tests are not discovered: by default every
# test folder is compiled into an object library and all of them are linked into one
# executable, test_windows.exe (Wine's first start takes seconds; one process pays it
# once). With TAVENCAM_WINDOWS_COMBINED_TESTS=OFF each folder keeps its own executable.
# Each executable is registered with add_test; ctest runs it through
# CMAKE_CROSSCOMPILING_EMULATOR (wine) when that is set.
option(TAVENCAM_WINDOWS_COMBINED_TESTS "Link all test folders into one test_windows executable" ON)

set(TAVENCAM_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build with the cross compiler")
if(NOT EXISTS ${TAVENCAM_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${TAVENCAM_GTEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TAVENCAM_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  # Their headers are third-party code: keep our warnings out of them.
  get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(${lib} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

# Test sources and folders that can't run on Windows: they read ELF files or need a
# picture library (cairo), which the Windows build doesn't have. Paths are
# relative to tests/.
set(TAVENCAM_WINDOWS_SKIPPED_TEST_SOURCES
  plugin/exports_test.cpp          # reads the ELF symbol table; tests/windows checks the DLL's exports
  panel/toolkit_picture_test.cpp   # the panel's tab pictures (pictures/panel_render: cairo)
  trail/trail_picture_test.cpp     # writes and reads the viewport picture
)
# The combined executable links the module's own registration table, which the adapter's
# and the trail's tests, linked alone, replace with theirs.
if(TAVENCAM_WINDOWS_COMBINED_TESTS)
  list(APPEND TAVENCAM_WINDOWS_SKIPPED_TEST_SOURCES plugin/registration_test.cpp
       trail/registration.cpp)
endif()
# (tests/preview's browser test is left out by its folder: the Windows build makes no
# page template; its command test runs.)
set(TAVENCAM_WINDOWS_SKIPPED_TEST_FOLDERS)
# Tests (GoogleTest filter patterns) that need a process of their own in the combined
# executable: they run in a second run of test_windows, the others skip them.
set(TAVENCAM_WINDOWS_OWN_PROCESS_TESTS
  "CurveEditorClass.*"  # must be the first to register the editor's window class in its process
)

# The command's own test runs the Windows tavencam.exe through the emulator, by a small
# wrapper, and expects Windows paths to be joined with a backslash.
set(TAVENCAM_COMMAND_UNDER_TEST ${CMAKE_BINARY_DIR}/bin/tavencam-command.sh)
set(TAVENCAM_PATH_SEPARATOR "\\")
file(GENERATE OUTPUT ${TAVENCAM_COMMAND_UNDER_TEST}
     CONTENT "#!/bin/sh\nexec ${CMAKE_CROSSCOMPILING_EMULATOR} \"$<TARGET_FILE:tavencam>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Same contract as the native tavencam_add_test: an executable test target `name` built
# from the given sources; with LINKS it sees those targets alone, otherwise the shared
# support library, the module and the host. In the combined build `name` is an object
# library that test_windows links (LINKS gives it only its include paths; test_windows
# links everything); folder CMakeLists.txt files can still add definitions and
# dependencies to it.
function(tavencam_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
  set(srcs)
  foreach(src ${arg_UNPARSED_ARGUMENTS})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${src})
    if(NOT rel IN_LIST TAVENCAM_WINDOWS_SKIPPED_TEST_SOURCES)
      list(APPEND srcs ${src})
    endif()
  endforeach()
  if(NOT srcs)
    add_custom_target(${name})  # keeps folder files that refer to the target working
    return()
  endif()
  if(DEFINED arg_LINKS)
    set(links ${arg_LINKS})
  else()
    set(links tavencam_test_support tavencam_module ${TAVENCAM_STAND_IN})
  endif()
  if(TAVENCAM_WINDOWS_COMBINED_TESTS)
    add_library(${name} OBJECT ${srcs})
    target_link_libraries(${name} PRIVATE ${links} tavencam_test_scratch_folder GTest::gtest)
    set_property(GLOBAL APPEND PROPERTY TAVENCAM_WINDOWS_TEST_PARTS ${name})
  else()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${links} tavencam_test_scratch_folder GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT DEFINED arg_LINKS)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  endif()
  target_compile_definitions(${name} PRIVATE
    TAVENCAM_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVENCAM_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  add_dependencies(${name} tavencam_so)
  tavencam_warnings(${name})
endfunction()

# Called after every folder has been added.
function(tavencam_finish_windows_tests)
  get_property(parts GLOBAL PROPERTY TAVENCAM_WINDOWS_TEST_PARTS)
  if(NOT TAVENCAM_WINDOWS_COMBINED_TESTS OR NOT parts)
    return()
  endif()
  set(objects)
  foreach(part ${parts})
    list(APPEND objects $<TARGET_OBJECTS:${part}>)
  endforeach()
  add_executable(test_windows ${objects})
  # Libraries a folder's tests need beyond these (objects carry no links of their own).
  get_property(extra_libs GLOBAL PROPERTY TAVENCAM_WINDOWS_TEST_LIBS)
  target_link_libraries(test_windows PRIVATE tavencam_test_support tavencam_module
                        ${TAVENCAM_STAND_IN} ${extra_libs} GTest::gtest_main)
  add_dependencies(test_windows ${parts})
  set(alone)
  foreach(pattern ${TAVENCAM_WINDOWS_OWN_PROCESS_TESTS})
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" suffix "${pattern}")
    add_test(NAME test_windows_${suffix} COMMAND test_windows --gtest_filter=${pattern})
    list(APPEND alone ${pattern})
  endforeach()
  if(alone)
    list(JOIN alone ":" alone)
    add_test(NAME test_windows COMMAND test_windows --gtest_filter=-${alone})
  else()
    add_test(NAME test_windows COMMAND test_windows)
  endif()
endfunction()
