# Tests of the Windows build: one executable with the tests that need neither the stand-in
# host nor a picture library (the curve editor and the windowing checks, against the
# platform's own user32 and gdi32), linked statically so that Wine needs no runtime DLLs.
# Files named *_host_test.cpp drive the module through the stand-in host and stay out.
find_package(GTest REQUIRED)

set(TAVENCAM_WINDOWS_TEST_DIRS curve_editor win32)
set(TAVENCAM_WINDOWS_TEST_SOURCES)
foreach(dir ${TAVENCAM_WINDOWS_TEST_DIRS})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_host_test\\.cpp$")
  list(APPEND TAVENCAM_WINDOWS_TEST_SOURCES ${srcs})
endforeach()

add_executable(test_windows ${TAVENCAM_WINDOWS_TEST_SOURCES})
target_link_libraries(test_windows PRIVATE tavencam_module GTest::gtest_main)
target_include_directories(test_windows PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(test_windows PRIVATE
  TAVENCAM_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVENCAM_MODULE_FILE="$<TARGET_FILE:tavencam_so>")
target_link_options(test_windows PRIVATE -static)
add_dependencies(test_windows tavencam_so)
tavencam_warnings(test_windows)
add_test(NAME test_windows COMMAND test_windows)

# ---------------------------------------------------------------------------------------
# The module's and the host core's tests: the stand-in host without its pictures (the
# cross-build has no libpng or FreeType), one executable per test folder as on Linux.
# Left out: what reads pictures or ELF files, and the command line (not built here).
file(GLOB TAVENCAM_WINDOWS_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.cpp)
list(FILTER TAVENCAM_WINDOWS_HOST_SOURCES EXCLUDE REGEX "panel_render\\.cpp$")
add_library(tavencam_host STATIC ${TAVENCAM_WINDOWS_HOST_SOURCES})
target_include_directories(tavencam_host PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(tavencam_host PUBLIC TAVENCAM_NO_PICTURES
  TAVENCAM_MODULE_FILE="$<TARGET_FILE:tavencam_so>")
add_dependencies(tavencam_host tavencam_so)
tavencam_warnings(tavencam_host)
# nlohmann-json is header-only: the build machine's copy serves the cross-build too, from
# a directory that holds nothing else of the build machine's headers.
find_path(TAVENCAM_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/header_only)
file(CREATE_LINK ${TAVENCAM_NLOHMANN_ROOT}/nlohmann ${CMAKE_BINARY_DIR}/header_only/nlohmann
     SYMBOLIC)
target_include_directories(tavencam_host SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/header_only)

file(GLOB TAVENCAM_WINDOWS_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
add_library(tavencam_test_support STATIC ${TAVENCAM_WINDOWS_SUPPORT_SOURCES})
target_include_directories(tavencam_test_support PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(tavencam_test_support PUBLIC tavencam_module tavencam_host GTest::gtest)
# The Windows C runtime has no aligned_alloc whose memory free() releases: the allocation
# counter replaces nothing here and its tests skip.
target_compile_definitions(tavencam_test_support PRIVATE TAVENCAM_COUNT_ALLOCATIONS=0)
tavencam_warnings(tavencam_test_support)

set(TAVENCAM_WINDOWS_LEFT_OUT
  "plugin/exports_test\\.cpp$"   # reads the ELF symbol table (the DLL's exports: windows.sh)
  "panel/toolkit_test\\.cpp$"    # draws panel pictures
  "trail/trail_host_test\\.cpp$" # writes and reads the viewport picture
)
set(host_fixture_dir ${CMAKE_SOURCE_DIR}/tests/fixtures/host)
foreach(name wrong_sync wrong_version no_descriptor fixture_module)
  add_library(host_${name} SHARED ${host_fixture_dir}/${name}.cpp)
  set_target_properties(host_${name} PROPERTIES PREFIX "" OUTPUT_NAME host_${name})
  target_include_directories(host_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(host_${name} PRIVATE -static)
endforeach()

foreach(dir engine plugin host panel presets trail)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(pattern ${TAVENCAM_WINDOWS_LEFT_OUT})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  add_executable(test_windows_${dir} ${srcs})
  target_link_libraries(test_windows_${dir} PRIVATE tavencam_test_support tavencam_module
                        tavencam_host GTest::gtest_main)
  target_include_directories(test_windows_${dir} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_windows_${dir} PRIVATE
    TAVENCAM_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVENCAM_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_link_options(test_windows_${dir} PRIVATE -static)
  tavencam_warnings(test_windows_${dir})
  add_test(NAME test_windows_${dir} COMMAND test_windows_${dir})
endforeach()
target_compile_definitions(test_windows_host PRIVATE
  HOST_FIXTURE_WRONG_SYNC="$<TARGET_FILE:host_wrong_sync>"
  HOST_FIXTURE_WRONG_VERSION="$<TARGET_FILE:host_wrong_version>"
  HOST_FIXTURE_NO_DESCRIPTOR="$<TARGET_FILE:host_no_descriptor>"
  HOST_FIXTURE_MODULE="$<TARGET_FILE:host_fixture_module>"
  HOST_FIXTURE_TEXT_FILE="${host_fixture_dir}/not_a_library.so")
