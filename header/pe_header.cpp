#include "header/pe_header.hpp"

#include <string_view>

namespace orvex {
namespace {

constexpr u16 IMAGE_FILE_MACHINE_I386 = 0x014c;
constexpr u16 IMAGE_SUBSYSTEM_EFI_APPLICATION = 10;

constexpr u16 IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;
constexpr u16 IMAGE_FILE_LINE_NUMS_STRIPPED = 0x0004;
constexpr u16 IMAGE_FILE_32BIT_MACHINE = 0x0100;
constexpr u16 IMAGE_FILE_DEBUG_STRIPPED = 0x0200;

constexpr u32 IMAGE_SCN_CNT_CODE = 0x00000020;
constexpr u32 IMAGE_SCN_CNT_INITIALIZED_DATA = 0x00000040;
constexpr u32 IMAGE_SCN_MEM_DISCARDABLE = 0x02000000;
constexpr u32 IMAGE_SCN_MEM_EXECUTE = 0x20000000;
constexpr u32 IMAGE_SCN_MEM_READ = 0x40000000;
constexpr u32 IMAGE_SCN_MEM_WRITE = 0x80000000;

constexpr u32 headers_size = page_size;

pe_section_header readable_section(std::string_view name, u32 start, u32 file_end, u32 memory_end,
                                   u32 characteristics) {
    pe_section_header section{
        .VirtualSize = memory_end - start,
        .VirtualAddress = start,
        .SizeOfRawData = file_end - start,
        .PointerToRawData = start,
        .Characteristics = characteristics | IMAGE_SCN_MEM_READ,
    };
    name.copy(section.Name, sizeof section.Name);
    return section;
}

} // namespace

pe_headers make_pe_headers(const protected_code& code, const image_layout& layout) {
    const u32 code_start = setup_area_size;
    const u32 data_start = code_start + layout.data;
    const u32 file_end = code_start + layout.file_size;
    const u32 memory_end = code_start + layout.memory_size;

    return {
        .mz{.e_lfanew = offsetof(pe_headers, coff)},
        .coff{
            .Machine = IMAGE_FILE_MACHINE_I386,
            .NumberOfSections = std::extent_v<decltype(pe_headers::sections)>,
            .NumberOfSymbols = 1,
            .SizeOfOptionalHeader = sizeof(pe32_optional_header),
            .Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_LINE_NUMS_STRIPPED |
                               IMAGE_FILE_32BIT_MACHINE | IMAGE_FILE_DEBUG_STRIPPED,
        },
        .optional{
            .MajorLinkerVersion = 2,
            .MinorLinkerVersion = 20,
            .SizeOfCode = data_start - code_start,
            .SizeOfInitializedData = memory_end - data_start,
            .AddressOfEntryPoint = code_start + layout.text + code.pe_image_entry,
            .BaseOfCode = code_start,
            .SectionAlignment = page_size,
            .FileAlignment = sector_size,
            .MajorImageVersion = 3,
            .SizeOfImage = memory_end,
            .SizeOfHeaders = headers_size,
            .Subsystem = IMAGE_SUBSYSTEM_EFI_APPLICATION,
        },
        .sections{
            readable_section(".setup", headers_size, code_start, code_start,
                             IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_DISCARDABLE),
            readable_section(".text", code_start, data_start, data_start,
                             IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE),
            readable_section(".data", data_start, file_end, memory_end,
                             IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_WRITE),
        },
    };
}

} // namespace orvex
