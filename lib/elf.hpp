// The records of a 32-bit ELF file (System V ABI and its i386 supplement).
#pragma once

#include "orvex/types.hpp"

namespace orvex::elf {

constexpr u32 magic = four_characters("\177ELF");
constexpr u8 ELFCLASS32 = 1;
constexpr u8 ELFDATA2LSB = 1;
constexpr u8 EV_CURRENT = 1;
constexpr u16 ET_EXEC = 2;
constexpr u16 EM_386 = 3;

struct identification {
    u32 ei_magic;
    u8 ei_class;
    u8 ei_data;
    u8 ei_version;
    u8 ei_pad[9];
};

struct file_header {
    identification e_ident;
    u16 e_type;
    u16 e_machine;
    u32 e_version;
    u32 e_entry;
    u32 e_phoff;
    u32 e_shoff;
    u32 e_flags;
    u16 e_ehsize;
    u16 e_phentsize;
    u16 e_phnum;
    u16 e_shentsize;
    u16 e_shnum;
    u16 e_shstrndx;
};
static_assert(sizeof(file_header) == 52);

constexpr u32 PT_LOAD = 1;
constexpr u32 PF_X = 1;
constexpr u32 PF_W = 2;

struct program_header {
    u32 p_type;
    u32 p_offset;
    u32 p_vaddr;
    u32 p_paddr;
    u32 p_filesz;
    u32 p_memsz;
    u32 p_flags;
    u32 p_align;
};
static_assert(sizeof(program_header) == 32);

constexpr u32 SHT_NULL = 0;
constexpr u32 SHT_SYMTAB = 2;
constexpr u32 SHT_RELA = 4;
constexpr u32 SHT_NOBITS = 8;
constexpr u32 SHT_REL = 9;
constexpr u32 SHF_WRITE = 1;
constexpr u32 SHF_ALLOC = 2;
constexpr u32 SHF_EXECINSTR = 4;

struct section_header {
    u32 sh_name;
    u32 sh_type;
    u32 sh_flags;
    u32 sh_addr;
    u32 sh_offset;
    u32 sh_size;
    u32 sh_link;
    u32 sh_info;
    u32 sh_addralign;
    u32 sh_entsize;

    bool is_loaded() const { return (sh_flags & SHF_ALLOC) != 0; }
};
static_assert(sizeof(section_header) == 40);

constexpr u16 SHN_UNDEF = 0;
constexpr u16 SHN_ABS = 0xfff1;
constexpr u16 SHN_XINDEX = 0xffff;
constexpr u8 STV_HIDDEN = 2;

struct symbol {
    u32 st_name;
    u32 st_value;
    u32 st_size;
    u8 st_info;
    u8 st_other;
    u16 st_shndx;

    bool is_hidden() const { return (st_other & 3) == STV_HIDDEN; }
};
static_assert(sizeof(symbol) == 16);

enum relocation_type : u8 {
    R_386_NONE = 0,
    R_386_32 = 1,
    R_386_PC32 = 2,
    R_386_PLT32 = 4,
    R_386_GOTOFF = 9,
    R_386_GOTPC = 10,
    R_386_TLS_LE = 17,
    R_386_16 = 20,
    R_386_PC16 = 21,
    R_386_8 = 22,
    R_386_PC8 = 23,
    R_386_SIZE32 = 38,
};

struct relocation {
    u32 r_offset;
    u32 r_info;

    u32 symbol_index() const { return r_info >> 8; }
    relocation_type type() const { return static_cast<relocation_type>(r_info & 0xff); }
};
static_assert(sizeof(relocation) == 8);

} // namespace orvex::elf
