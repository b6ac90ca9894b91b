// The glTF reader's fuzz target, run over its seed inputs (fuzz/corpus/gltf_file: files
// the writer makes, the reader's refusals and the hostile files), in the suite and under
// its sanitizers: a seed that crashes the reader or breaks the target's checks (which
// abort) fails here without a fuzzing run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The target's own entry point, built here as plain code.
#include "fuzz/gltf_file_fuzz.cpp"

namespace {

TEST(GltfFuzzSeeds, EverySeedRunsThroughTheFuzzTarget) {
    const std::filesystem::path seeds =
        std::filesystem::path(TAVENCAM_SOURCE_DIR) / "fuzz" / "corpus" / "gltf_file";
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(seeds))
        if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_FALSE(files.empty()) << seeds;
    for (const std::filesystem::path &file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                         bytes.size()),
                  0);
    }
}

} // namespace
