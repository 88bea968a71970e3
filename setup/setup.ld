/* The setup's segment. All that is in the file forms the one section .setup. The heap follows the
   zero-initialised data, and the stack lies above the heap. */
ENTRY(setup_entry)

SECTIONS
{
    .setup 0 : {
        . = 0x26c; /* the headers are filled in when an image is made */
        KEEP(*(.entry))
        *(.bios_call)
        signature_check_end = .;
        *(.text .text.*)
        *(.text32)
        code_end = .;
        *(.rodata .rodata.*)
        version_text = .; /* filled in like the headers */
        . += 80;
        *(.data .data.*)
        KEEP(*(.signature))
    }

    .bss ALIGN(16) : {
        zeroed_data_start = .;
        *(.bss .bss.*)
        . = ALIGN(16);
        zeroed_data_end = .;
    }

    .constructors : { KEEP(*(.init_array .init_array.* .ctors)) }

    /DISCARD/ : { *(.eh_frame .note.* .comment) }
}

ASSERT(setup_entry == 0x26c, "setup_entry must directly follow the loader_header")
ASSERT(signature_check_end <= 0x400, "the signature check must end in the sector that it starts in")
ASSERT(SIZEOF(.setup) <= 0x4000, "the setup has outgrown its 0x4000 bytes: make it smaller")
ASSERT(SIZEOF(.constructors) == 0, "nothing runs global constructors: initialise with constants")
