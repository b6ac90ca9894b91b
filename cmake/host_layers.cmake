# The folders around the module that the command is built from, one static library per
# folder, each seeing only its own folder and, through the libraries it links, the
# folders below it (as cmake/module_layers.cmake does for the module):
#
#   files      whole-file reads, staged output files                       (nothing)
#   host       the stand-in host: loads the module, serves its records     sdk
#   pictures   pictures, PNG streams, the offset plot, panel and viewport  host, files
#   exchange   the file formats: scene file, .chan, glTF, preview page     host, files
#   cli        the command (cli/CMakeLists.txt)                            all of them
#
# pictures and exchange do not see each other. A source that includes a header against
# the direction (host including exchange/, files including host/) does not compile.

# tavencam_host_layer(folder [SEES libs...] [EXCLUDE files...]): the library
# tavencam_<folder> of folder/*.cpp but the EXCLUDE'd files, linking (and so seeing) SEES.
function(tavencam_host_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SEES;EXCLUDE")
  file(GLOB srcs CONFIGURE_DEPENDS ${TAVENCAM_ROOT}/${folder}/*.cpp)
  foreach(name ${arg_EXCLUDE})
    list(REMOVE_ITEM srcs ${TAVENCAM_ROOT}/${folder}/${name})
  endforeach()
  add_library(tavencam_${folder} STATIC ${srcs})
  tavencam_expose_folder(tavencam_${folder} ${folder} PUBLIC)
  target_link_libraries(tavencam_${folder} PUBLIC ${arg_SEES})
  tavencam_warnings(tavencam_${folder})
endfunction()
