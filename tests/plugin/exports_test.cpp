// The built module's dynamic symbol table holds exactly one defined symbol: the module
// descriptor. Read from the ELF file itself.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Parses a 64-bit ELF image held in memory and collects the names of its defined dynamic symbols,
// which the test compares with a one-element list. The section headers are copied out first,
// because the symbol table names its string table by section index. A file too short for the ELF
// header, or one that is not 64-bit ELF, gives an empty list, so the comparison fails rather than
// passes.
std::vector<std::string> defined_dynamic_symbols(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    for (int i = 0; i < eh.e_shnum; ++i)
        std::memcpy(&sections[i], file.data() + eh.e_shoff + i * eh.e_shentsize,
                    sizeof(Elf64_Shdr));
    for (const Elf64_Shdr &sh : sections) {
        if (sh.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr &strtab = sections[sh.sh_link];
        for (std::size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + off, sizeof sym);
            // Undefined entries are imports that another library supplies; a zero name offset
            // means the symbol has no name, as in the table's null first entry.
            if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0) continue;
            names.emplace_back(file.data() + strtab.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(ModuleExports, OnlyTheModuleDescriptor) {
    const std::vector<std::string> names = defined_dynamic_symbols(TAVENCAM_MODULE_FILE);
    EXPECT_EQ(names, std::vector<std::string>{"_mod_descrip"}) << TAVENCAM_MODULE_FILE;
}

} // namespace
