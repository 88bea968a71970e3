/* High, and so out of the way of the places that it loads to. */
ENTRY(start)

SECTIONS
{
    .text 0xc000000 : { KEEP(*(.multiboot)) *(.text .text.* .rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .bss : { *(.bss .bss.*) }
    /DISCARD/ : { *(.eh_frame .note.* .comment) }
}
