/* The setup's segment. All that is in the file forms the one section .setup. */
ENTRY(setup_entry)

SECTIONS
{
    .setup 0 : {
        . = 0x26c; /* the headers are filled in when an image is made */
        KEEP(*(.entry))
        *(.text .text.* .rodata .rodata.*)
        version_text = .; /* and so is this */
        . += 80;
        *(.data .data.*)
        . = ALIGN(4);
        setup_signature = .;
        LONG(0x5a5aaa55)
    }

    .bss ALIGN(16) : {
        zeroed_data_start = .;
        *(.bss .bss.*)
        . = ALIGN(16);
        zeroed_data_end = .;
    }

    /DISCARD/ : { *(.eh_frame .note.* .comment) }
}

ASSERT(setup_entry == 0x26c, "setup_entry must directly follow the loader_header")
ASSERT(SIZEOF(.setup) <= 0x4000, "the setup has outgrown its 0x4000 bytes: make it smaller")
