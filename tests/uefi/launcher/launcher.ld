/* One section that holds everything. The test puts the PE headers in the page before it. */
ENTRY(launcher_entry)

SECTIONS
{
    .image 0x1000 : {
        *(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.* .got.plt)
        . = ALIGN(0x1000);
    }
    .relocations : { *(.rel.*) *(.got) }
    /DISCARD/ : { *(.dynamic .dynsym .dynstr .hash .gnu.hash .eh_frame .note.* .comment) }
}

ASSERT(SIZEOF(.relocations) == 0, "the launcher is loaded without relocation")
