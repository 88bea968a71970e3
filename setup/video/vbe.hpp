// The VESA BIOS Extensions, as far as the driver uses them, with the names of that standard.
#pragma once

#include "setup/segments.hpp"

namespace orvex::vbe {

// Values of AX.
constexpr u16 get_controller_info = 0x4f00;
constexpr u16 get_mode_info = 0x4f01;
constexpr u16 set_mode = 0x4f02;
constexpr u16 set_dac_format = 0x4f08;
constexpr u16 get_protected_mode_interface = 0x4f0a;
constexpr u16 success = 0x004f;

constexpr u16 version_1_2 = 0x0102;
constexpr u32 dac_is_switchable = 0x01; // in Capabilities
constexpr u16 end_of_mode_list = 0xffff;
constexpr u16 use_linear_frame_buffer = 0x4000; // in the mode to set

namespace attribute {
constexpr u16 supported = 0x01;
constexpr u16 bios_text_output = 0x04;
constexpr u16 colour = 0x08;
constexpr u16 graphics = 0x10;
constexpr u16 linear_frame_buffer = 0x80;
} // namespace attribute

namespace memory_model {
constexpr u8 packed_pixel = 4;
constexpr u8 direct_colour = 6;
} // namespace memory_model

// The short form, which a caller gets unless it presets the signature "VBE2".
struct [[gnu::packed]] VbeInfoBlock {
    u32 VbeSignature;
    u16 VbeVersion;
    far_ptr<char> OemStringPtr;
    u32 Capabilities;
    far_ptr<u16> VideoModePtr;
    u16 TotalMemory; // in units of 64 KiB
    u8 Reserved[236];
};
static_assert(offsetof(VbeInfoBlock, VideoModePtr) == 0x0e);
static_assert(sizeof(VbeInfoBlock) == 256);

struct [[gnu::packed]] ModeInfoBlock {
    u16 ModeAttributes;
    u8 window_description[14];
    u16 BytesPerScanLine;
    u16 XResolution;
    u16 YResolution;
    u8 XCharSize;
    u8 YCharSize;
    u8 NumberOfPlanes;
    u8 BitsPerPixel;
    u8 NumberOfBanks;
    u8 MemoryModel;
    u8 BankSize;
    u8 NumberOfImagePages;
    u8 Reserved1;
    u8 RedMaskSize;
    u8 RedFieldPosition;
    u8 GreenMaskSize;
    u8 GreenFieldPosition;
    u8 BlueMaskSize;
    u8 BlueFieldPosition;
    u8 RsvdMaskSize;
    u8 RsvdFieldPosition;
    u8 DirectColorModeInfo;
    u32 PhysBasePtr;
    u8 Reserved2[212];
};
static_assert(offsetof(ModeInfoBlock, RedMaskSize) == 0x1f);
static_assert(offsetof(ModeInfoBlock, PhysBasePtr) == 0x28);
static_assert(sizeof(ModeInfoBlock) == 256);

} // namespace orvex::vbe
