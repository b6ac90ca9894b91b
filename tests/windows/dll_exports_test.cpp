// The module DLL's export table holds exactly one name, the module descriptor, and the
// system loader finds it there. Read from the PE file itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

/// Names in the export directory of the PE file at `path`; empty when it has none or the
/// file is not a 64-bit PE image.
std::vector<std::string> exported_names(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> names;
    const auto read = [&](std::size_t offset, auto &value) {
        if (offset + sizeof value > file.size()) return false;
        std::memcpy(&value, file.data() + offset, sizeof value);
        return true;
    };
    IMAGE_DOS_HEADER dos;
    if (!read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return names;
    IMAGE_NT_HEADERS64 nt;
    const auto nt_offset = static_cast<std::size_t>(dos.e_lfanew);
    if (!read(nt_offset, nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return names;
    const IMAGE_DATA_DIRECTORY dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0) return names;

    // Relative virtual addresses map to file offsets through the section table.
    const std::size_t sections = nt_offset + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    const auto file_offset = [&](std::uint32_t rva, std::size_t &offset) {
        for (unsigned i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER sh;
            if (!read(sections + i * sizeof sh, sh)) return false;
            if (rva >= sh.VirtualAddress && rva < sh.VirtualAddress + sh.SizeOfRawData) {
                offset = rva - sh.VirtualAddress + sh.PointerToRawData;
                return true;
            }
        }
        return false;
    };
    std::size_t at = 0;
    IMAGE_EXPORT_DIRECTORY exports;
    if (!file_offset(dir.VirtualAddress, at) || !read(at, exports)) return names;
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        std::uint32_t name_rva = 0;
        std::size_t name_at = 0;
        if (!file_offset(exports.AddressOfNames, at) || !read(at + i * 4, name_rva) ||
            !file_offset(name_rva, name_at))
            return {};
        const char *begin = file.data() + name_at;
        names.emplace_back(begin, strnlen(begin, file.size() - name_at));
    }
    return names;
}

TEST(ModuleDllExports, OnlyTheModuleDescriptor) {
    EXPECT_EQ(exported_names(TAVENCAM_MODULE_FILE), std::vector<std::string>{"_mod_descrip"})
        << TAVENCAM_MODULE_FILE;
}

TEST(ModuleDllExports, TheLoaderFindsTheDescriptorAndNothingElse) {
    HMODULE module = LoadLibraryA(TAVENCAM_MODULE_FILE);
    ASSERT_NE(module, nullptr) << TAVENCAM_MODULE_FILE << ": error " << GetLastError();
    EXPECT_NE(GetProcAddress(module, "_mod_descrip"), nullptr);
    for (const char *internal : {"mod_descrip", "DllMain", "DllEntryPoint"})
        EXPECT_EQ(GetProcAddress(module, internal), nullptr) << internal;
    FreeLibrary(module);
}

} // namespace
