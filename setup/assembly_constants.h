// The numbers that the setup's assembly shares with its C++, which proves them.
#pragma once

#include "lib/assembly_constants.h"

#define TASK_SELECTOR 0x20

// What the stack is given above the heap, or above the data if there is no heap.
#define SETUP_STACK_SIZE 0x400

// Offsets in the setup's segment.
#define LOADED_LOADER_FLAGS 0x211
#define LOADED_HEAP_END_OFFSET 0x224
#define HEAP_END_IS_VALID 0x80

// The register_image.
#define IMAGE_EBX 16
#define IMAGE_ECX 24
#define IMAGE_EAX 28
#define IMAGE_EFLAGS 40
#define IMAGE_SIZE 44

#define VIDEO_SERVICE 0x10
#define TELETYPE_OUTPUT 0x0e00
#define TELETYPE_PAGE_AND_COLOUR 0x0007

#ifndef __ASSEMBLER__
#include "setup/bios.hpp"

namespace orvex {
static_assert(LOADED_LOADER_FLAGS == offsetof(boot_info_page, header.loader_flags));
static_assert(LOADED_HEAP_END_OFFSET == offsetof(boot_info_page, header.heap_end_offset));
static_assert(HEAP_END_IS_VALID == loader_flag::heap_end_is_valid);
static_assert(IMAGE_EBX == offsetof(register_image, ebx));
static_assert(IMAGE_ECX == offsetof(register_image, ecx));
static_assert(IMAGE_EAX == offsetof(register_image, eax));
static_assert(IMAGE_EFLAGS == offsetof(register_image, eflags));
static_assert(IMAGE_SIZE == sizeof(register_image));
static_assert(VIDEO_SERVICE == static_cast<u8>(bios_service::video));
} // namespace orvex
#endif
