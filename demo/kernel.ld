/* A kernel is linked at virtual 0xc1000000, physical 0x1000000, with --emit-relocs. */
VIRTUAL_OFFSET = 0xc0000000;

/* The entry point is a physical address. EXTERN keeps --gc-sections from dropping its code. */
EXTERN(kernel_entry)
ENTRY(physical_entry)
physical_entry = kernel_entry - VIRTUAL_OFFSET;

SECTIONS
{
    . = 0xc1000000;
    .text : AT(ADDR(.text) - VIRTUAL_OFFSET) {
        kernel_start = .;
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }

    /* UEFI firmware makes the code's pages read-only, so the data starts on a page of its own. */
    . = ALIGN(4096);
    .data : { *(.data .data.*) }
    .bss : {
        bss_start = .;
        *(.bss .bss.* COMMON)
        bss_end = .;
    }

    /DISCARD/ : { *(.eh_frame .note.* .comment) }
}
