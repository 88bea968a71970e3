#include "mkimage/elf_file.hpp"

#include <algorithm>

#include "lib/unaligned.hpp"
#include "mkimage/refusal.hpp"

namespace orvex {
namespace {

template <class Record>
std::vector<Record> read_table(std::span<const u8> bytes, u32 stride) {
    std::vector<Record> table;
    for (; bytes.size() >= stride; bytes = bytes.subspan(stride)) {
        table.push_back(load<Record>(bytes.data()));
    }
    return table;
}

void check_kind(const elf::file_header& header) {
    if (header.e_ident.ei_class != elf::ELFCLASS32) {
        throw refusal("not a 32-bit ELF file; build the kernel with -m32");
    }
    if (header.e_ident.ei_data != elf::ELFDATA2LSB || header.e_machine != elf::EM_386) {
        throw refusal("not built for the i386 machine; link the kernel with -m elf_i386");
    }
}

} // namespace

elf_file::elf_file(std::span<const u8> file) : file_(file) {
    if (file.empty()) {
        throw refusal("the file is empty");
    }
    if (file.size() < sizeof elf::magic || load<u32>(file.data()) != elf::magic) {
        throw refusal("not an ELF file");
    }
    header_ = load<elf::file_header>(claim(0, sizeof header_).data());
    check_kind(header_);
    read_segment_table();
    read_section_table();
}

void elf_file::read_segment_table() {
    constexpr u32 stride = sizeof(elf::program_header);
    if (header_.e_phnum != 0 && header_.e_phentsize != stride) {
        throw refusal("malformed ELF file: wrong size of a program header");
    }
    segments_ =
        read_table<elf::program_header>(claim(header_.e_phoff, header_.e_phnum * stride), stride);
    for (const auto& segment : segments_) {
        claim(segment.p_offset, segment.p_filesz);
    }
}

void elf_file::read_section_table() {
    constexpr u32 stride = sizeof(elf::section_header);
    if (header_.e_shoff == 0) {
        return;
    }
    if (header_.e_shentsize != stride) {
        throw refusal("malformed ELF file: wrong size of a section header");
    }
    // Numbers too large for the file header are kept in the first section header.
    const auto first = load<elf::section_header>(claim(header_.e_shoff, stride).data());
    const u64 count = header_.e_shnum != 0 ? header_.e_shnum : first.sh_size;
    section_names_ = header_.e_shstrndx != elf::SHN_XINDEX ? header_.e_shstrndx : first.sh_link;
    sections_ = read_table<elf::section_header>(claim(header_.e_shoff, count * stride), stride);
    for (const auto& section : sections_) {
        if (section.sh_type != elf::SHT_NULL && section.sh_type != elf::SHT_NOBITS) {
            claim(section.sh_offset, section.sh_size);
        }
    }
}

std::span<const u8> elf_file::bytes_at(u64 offset, u64 size) const {
    if (size == 0) {
        return {};
    }
    if (offset + size > file_.size()) {
        throw refusal("the file is cut short: it has " + std::to_string(file_.size()) +
                      " bytes, and its headers speak of " + std::to_string(offset + size));
    }
    return file_.subspan(offset, size);
}

std::span<const u8> elf_file::claim(u64 offset, u64 size) {
    if (size != 0) {
        described_size_ = std::max(described_size_, offset + size);
    }
    return bytes_at(offset, size);
}

const elf::section_header& elf_file::section(u32 index) const {
    if (index >= sections_.size()) {
        throw refusal("malformed ELF file: there is no section " + std::to_string(index));
    }
    return sections_[index];
}

std::span<const u8> elf_file::contents(const elf::program_header& segment) const {
    return bytes_at(segment.p_offset, segment.p_filesz);
}

std::span<const u8> elf_file::contents(const elf::section_header& section) const {
    return bytes_at(section.sh_offset, section.sh_size);
}

std::vector<elf::relocation> elf_file::relocations(const elf::section_header& section) const {
    const u32 addend_size = section.sh_type == elf::SHT_RELA ? sizeof(u32) : 0;
    const u32 stride = sizeof(elf::relocation) + addend_size;
    if (section.sh_size % stride != 0) {
        throw refusal("malformed ELF file: a relocation section ends inside an entry");
    }
    return read_table<elf::relocation>(contents(section), stride);
}

std::vector<elf::symbol> elf_file::symbols(const elf::section_header& symbol_table) const {
    return read_table<elf::symbol>(contents(symbol_table), sizeof(elf::symbol));
}

elf::symbol elf_file::symbol(const elf::section_header& symbol_table, u32 index) const {
    const auto table = contents(symbol_table);
    if (symbol_table.sh_type != elf::SHT_SYMTAB || index >= table.size() / sizeof(elf::symbol)) {
        throw refusal("malformed ELF file: there is no symbol " + std::to_string(index));
    }
    return load<elf::symbol>(&table[index * sizeof(elf::symbol)]);
}

// A name may end up in a message, so it stops at the first byte that is not a visible character.
std::string_view elf_file::text_at(u32 string_table, u32 offset) const {
    auto bytes = contents(section(string_table));
    bytes = bytes.subspan(std::min<std::size_t>(offset, bytes.size()));
    const auto end = std::ranges::find_if(bytes, [](u8 c) { return c <= ' ' || c > '~'; });
    return {reinterpret_cast<const char*>(bytes.data()), std::size_t(end - bytes.begin())};
}

std::string_view elf_file::name(const elf::section_header& section) const {
    return text_at(section_names_, section.sh_name);
}

std::string_view elf_file::name(const elf::section_header& symbol_table,
                                const elf::symbol& symbol) const {
    return text_at(symbol_table.sh_link, symbol.st_name);
}

const elf::section_header& elf_file::section_named(std::string_view wanted) const {
    for (const auto& section : sections_) {
        if (name(section) == wanted) {
            return section;
        }
    }
    throw refusal("no section " + std::string(wanted));
}

u32 elf_file::address_of_symbol(std::string_view wanted) const {
    const auto& table = section_named(".symtab");
    for (const auto& symbol : symbols(table)) {
        if (name(table, symbol) == wanted) {
            return symbol.st_value;
        }
    }
    throw refusal("no symbol " + std::string(wanted));
}

} // namespace orvex
