/* The protected-mode part, linked once and without a kernel:
 *
 *   .startup       the 32-bit entry
 *                    <- the payload_stream is spliced in here
 *   .continuation  where the moved copy goes on
 *                    <- and here the padding that puts .data on a 4 KiB boundary
 *   .text          code and read-only data
 *   .data          initialised data, then the CRC trailer; the file ends here
 *   .bss           the stack, then the other zero-initialised data
 *
 * From .text onwards all distances stay as linked, so everything there is found from the end.
 */
ENTRY(pm_startup)
EXTERN(pe_image_entry)

/* A splice moves .text and what follows by a multiple of this. */
BODY_ALIGNMENT = 64;

SECTIONS
{
    .startup 0 : { KEEP(*(.startup)) }
    .continuation : { KEEP(*(.continuation)) }

    .text ALIGN(BODY_ALIGNMENT) : {
        *(.text .text.*)
        KEEP(*(.rodata.keep_ranges))
        KEEP(*(.rodata.built_in_sizes))
        KEEP(*(.rodata.image_info_block))
        *(.rodata .rodata.*)
        . = ALIGN(BODY_ALIGNMENT);
    }

    .data : {
        data_start = .;
        KEEP(*(.data.relocation_gdt))
        *(.data.console_geometry)
        *(.data .data.*)
        . = data_start + ALIGN(. - data_start + 4, 0x200);
    }

    .bss : {
        zeroed_data_start = .;
        KEEP(*(.bss.extraction_stack))
        *(.bss .bss.*)
        . = ALIGN(4);
        zeroed_data_end = .;
        . = data_start + ALIGN(. - data_start, 0x1000);
    }

    /* Position-independent code addresses all it needs relative to this table, and never reads it.
     * With the table at the end, symbol@GOTOFF is a symbol's distance from the end. */
    .got.plt : {
        protected_part_end = .;
        *(.got.plt)
    }

    .relocations : { *(.rel.*) *(.got) }
    .constructors : { KEEP(*(.init_array* .ctors*)) }
    /DISCARD/ : { *(.dynamic .dynsym .dynstr .hash .gnu.hash .eh_frame .note.* .comment) }
}

ASSERT(pm_relocated_continue == 0x94, "the 32-bit startup must fit in 0x94 bytes: shorten it")
ASSERT(_GLOBAL_OFFSET_TABLE_ == protected_part_end, "@GOTOFF must count from the end")
ASSERT(SIZEOF(.relocations) == 0,
       "an initialised pointer would need a run-time relocation: assign it at run time")
ASSERT(SIZEOF(.constructors) == 0, "nothing runs global constructors: make the object constinit")
ASSERT(MAX(ALIGNOF(.text), MAX(ALIGNOF(.data), ALIGNOF(.bss))) <= BODY_ALIGNMENT,
       "an object asks for more alignment than a splice keeps: raise BODY_ALIGNMENT")
