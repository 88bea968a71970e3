// The headers that make the image a UEFI application (PE/COFF).
#pragma once

#include "header/image_layout.hpp"

namespace orvex {

struct mz_header {
    char e_magic[2] = {'M', 'Z'};
    u8 no_dos_program[0x36] = {};
    u32 image_type_magic = 0x818223cd;
    u32 e_lfanew = 0;
};

struct coff_header {
    u32 Signature = four_characters("PE\0\0");
    u16 Machine = 0;
    u16 NumberOfSections = 0;
    u32 TimeDateStamp = 0;
    u32 PointerToSymbolTable = 0;
    u32 NumberOfSymbols = 0;
    u16 SizeOfOptionalHeader = 0;
    u16 Characteristics = 0;
};

struct pe32_optional_header {
    u16 Magic = 0x010b;
    u8 MajorLinkerVersion = 0;
    u8 MinorLinkerVersion = 0;
    u32 SizeOfCode = 0;
    u32 SizeOfInitializedData = 0;
    u32 SizeOfUninitializedData = 0;
    u32 AddressOfEntryPoint = 0;
    u32 BaseOfCode = 0;
    u32 BaseOfData = 0;
    u32 ImageBase = 0;
    u32 SectionAlignment = 0;
    u32 FileAlignment = 0;
    u16 MajorOperatingSystemVersion = 0;
    u16 MinorOperatingSystemVersion = 0;
    u16 MajorImageVersion = 0;
    u16 MinorImageVersion = 0;
    u16 MajorSubsystemVersion = 0;
    u16 MinorSubsystemVersion = 0;
    u32 Win32VersionValue = 0;
    u32 SizeOfImage = 0;
    u32 SizeOfHeaders = 0;
    u32 CheckSum = 0;
    u16 Subsystem = 0;
    u16 DllCharacteristics = 0;
    u32 stack_and_heap_sizes[4] = {};
    u32 LoaderFlags = 0;

    // All empty: nothing is imported, exported or relocated. Signing fills the fifth.
    u32 NumberOfRvaAndSizes = 6;
    u32 DataDirectory[6][2] = {};
};

struct pe_section_header {
    char Name[8] = {};
    u32 VirtualSize = 0;
    u32 VirtualAddress = 0;
    u32 SizeOfRawData = 0;
    u32 PointerToRawData = 0;
    u8 no_relocations_or_line_numbers[12] = {};
    u32 Characteristics = 0;
};

struct pe_headers {
    mz_header mz;
    coff_header coff;
    pe32_optional_header optional;
    pe_section_header sections[3];
};
static_assert(offsetof(pe_headers, coff) == 0x40);
static_assert(offsetof(pe_headers, optional) == 0x58);
static_assert(offsetof(pe_headers, sections) == 0xe8);
static_assert(sizeof(pe_headers) == 0x160);

// Every byte has the same offset in memory as in the file.
pe_headers make_pe_headers(const protected_code& code, const image_layout& layout);

} // namespace orvex
