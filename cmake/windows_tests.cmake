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
