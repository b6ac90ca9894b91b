/// Keeping a bake's inputs safe from its outputs: an output whose final path is a file the
/// bake reads (its input, a buffer a glTF input names, a preset file) is refused before
/// anything is written, or a bake run in the input's folder would replace the move it
/// read with the hand-held one, and a second run would shake it twice.
///
/// Two paths are the same file when they reach the same file on the same device (device
/// and inode; on Windows the volume and file index), however they are spelt: through "..",
/// a symbolic link or a hard link. Names alone do not tell.
#ifndef TAVENCAM_CLI_INPUT_FILES_H
#define TAVENCAM_CLI_INPUT_FILES_H

#include <string>
#include <vector>

namespace tavencam::cli {

/// False, with a message naming both files, when a path of `outputs` is the same file as
/// one of `inputs`. Paths that do not exist yet are never inputs.
bool refuse_overwriting_inputs(const std::vector<std::string> &inputs,
                               const std::vector<std::string> &outputs, std::string &error);

} // namespace tavencam::cli

#endif
