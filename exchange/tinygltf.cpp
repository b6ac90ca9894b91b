// The glTF library's implementation, built once for the host library. Images are never
// decoded or written (host/CMakeLists.txt turns the image code off for every host source).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
