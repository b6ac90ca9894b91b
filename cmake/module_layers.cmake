# The module's layers, one library per folder, shared by the main build and the fuzz
# build (fuzz/CMakeLists.txt) so that neither lists the sources of the other.
#
#   engine   the motion: settings table, state and the pure evaluation step
#   plugin   the one adapter to the host: descriptor, activations, instance, channels
#   presets, trail, curve_editor   on top of plugin; panel on top of all three
#   registration   the module's registration table (plugin/registration.h), on top of all:
#                  the servers and the upper layers' work the adapter calls. Nothing below
#                  it calls up, so every layer links without the ones above it; whatever
#                  links the adapter without this layer defines a table of its own.
#
# A layer's include path holds only its own folder and, through the layers it links, the
# folders below it: each folder is reached through a directory of its own in the build
# tree that holds a link to that folder alone. A source that includes a header against
# the direction (engine including plugin/, plugin including panel/) does not compile.
# sdk/ (the host interface) is below plugin; engine reads neither sdk/ nor plugin/.
#
# Expects TAVENCAM_ROOT (the source root), the function tavencam_warnings(target) and,
# outside Windows, the target tavencam_win32 (our Win32/GDI layer).

set(TAVENCAM_LAYER_INCLUDE ${CMAKE_BINARY_DIR}/layer-include)

# Makes `folder` of the source tree, and nothing else, includable by `target` and by
# whatever links it as "name/x.h", where name is the folder's last component ("engine"
# for engine, "support" for tests/support).
function(tavencam_expose_folder target folder scope)
  get_filename_component(name ${folder} NAME)
  set(dir ${TAVENCAM_LAYER_INCLUDE}/${folder})
  if(NOT EXISTS ${dir}/${name})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${TAVENCAM_ROOT}/${folder} ${dir}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${dir})
endfunction()

# One layer: an object library of folder/*.cpp that links the layers it may include.
function(tavencam_layer folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${TAVENCAM_ROOT}/${folder}/*.cpp)
  add_library(tavencam_${folder} OBJECT ${srcs})
  tavencam_expose_folder(tavencam_${folder} ${folder} PUBLIC)
  target_link_libraries(tavencam_${folder} PUBLIC ${ARGN})
  set_target_properties(tavencam_${folder} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                                      VISIBILITY_INLINES_HIDDEN ON)
  tavencam_warnings(tavencam_${folder})
endfunction()

if(NOT TARGET tavencam_sdk)
  add_library(tavencam_sdk INTERFACE)
  tavencam_expose_folder(tavencam_sdk sdk INTERFACE)
endif()

# The platform's window and GDI calls: the real API on Windows, our layer elsewhere.
set(TAVENCAM_PLATFORM_LIBS)
if(NOT WIN32)
  set(TAVENCAM_PLATFORM_LIBS tavencam_win32)
endif()

tavencam_layer(engine)
# The engine is compiled as one source, so that the frame of the step (engine/pipeline.cpp)
# has the layers, springs, key guard and noise it runs on every frame inlined into it. The
# names local to one of its sources must therefore differ from those of every other one.
set_target_properties(tavencam_engine PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
# The frame's calls of the maths library go straight through its address in the global
# offset table, without the extra jump of a procedure linkage stub (ELF builds).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
  target_compile_options(tavencam_engine PRIVATE -fno-plt)
endif()
tavencam_layer(plugin tavencam_engine tavencam_sdk ${TAVENCAM_PLATFORM_LIBS})
tavencam_layer(presets tavencam_plugin)
tavencam_layer(trail tavencam_plugin)
tavencam_layer(curve_editor tavencam_plugin ${TAVENCAM_PLATFORM_LIBS})
tavencam_layer(panel tavencam_plugin tavencam_presets tavencam_curve_editor)
tavencam_layer(registration tavencam_panel tavencam_presets tavencam_trail tavencam_curve_editor)

# Every layer, bottom first. A library that links all of them directly holds the module.
set(TAVENCAM_MODULE_LAYERS tavencam_engine tavencam_plugin tavencam_presets tavencam_trail
    tavencam_curve_editor tavencam_panel tavencam_registration)
