// A checked view of an ELF32 i386 file. Whatever is wrong with it is a refusal.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "lib/elf.hpp"

namespace orvex {

class elf_file {
public:
    explicit elf_file(std::span<const u8> file);

    u16 type() const { return header_.e_type; }
    u32 entry() const { return header_.e_entry; }
    const std::vector<elf::program_header>& segments() const { return segments_; }
    const std::vector<elf::section_header>& sections() const { return sections_; }
    const elf::section_header& section(u32 index) const;

    std::span<const u8> contents(const elf::program_header& segment) const;
    std::span<const u8> contents(const elf::section_header& section) const;

    std::vector<elf::relocation> relocations(const elf::section_header& section) const;
    std::vector<elf::symbol> symbols(const elf::section_header& symbol_table) const;
    elf::symbol symbol(const elf::section_header& symbol_table, u32 index) const;

    std::string_view name(const elf::section_header& section) const;
    std::string_view name(const elf::section_header& symbol_table, const elf::symbol& symbol) const;

    const elf::section_header& section_named(std::string_view wanted) const;
    u32 address_of_symbol(std::string_view wanted) const;

    // What follows the last byte that the headers account for.
    std::span<const u8> appended_bytes() const { return file_.subspan(described_size_); }

private:
    std::span<const u8> bytes_at(u64 offset, u64 size) const;
    std::span<const u8> claim(u64 offset, u64 size);
    std::string_view text_at(u32 string_table, u32 offset) const;
    void read_segment_table();
    void read_section_table();

    std::span<const u8> file_;
    elf::file_header header_{};
    std::vector<elf::program_header> segments_;
    std::vector<elf::section_header> sections_;
    u32 section_names_ = 0;
    u64 described_size_ = 0;
};

} // namespace orvex
