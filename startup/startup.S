// The first byte of the protected-mode part. The setup and 32-bit loaders jump here with flat
// segments, paging off and ESI = the boot_info_page.
//
// The startup chooses the output area, moves the whole part to its top, so that the kernel can be
// decoded upwards from its bottom, and goes on in the copy. It uses no stack of the loader's.
//
// symbol@GOTOFF is the distance of a symbol from the part's end; see extract/protected_part.ld.

#include "lib/assembly_constants.h"

// Names the last four bytes of the instruction before it. They depend on the size of the payload,
// and are filled in when an image is made; the placeholder only forces a 32-bit operand.
#define FILLED_IN 0x7fffffff
.macro  filled_as name
        .globl  \name
        \name = . - 4
.endm

// Loads the relocation_gdt of the part that ends at \end. Changes EAX.
.macro  load_gdt end
        leal    relocation_gdt@GOTOFF(\end), %eax
        movl    %eax, 2(%eax)
        lgdt    (%eax)
.endm

        .code32
        .section .startup, "ax"
        .globl  pm_startup
pm_startup:
        cld
        cli

        // EBP = where the part starts, EDX = where it ends.
        leal    PAGE_STARTUP_STACK_WORD + 4(%esi), %esp
        call    1f
1:      popl    %ebp
        subl    $1b - pm_startup, %ebp
        leal    FILLED_IN(%ebp), %edx
        filled_as startup_memory_size

        load_gdt %edx
        movl    $DATA_SELECTOR, %eax
        movl    %eax, %ds
        movl    %eax, %es
        movl    %eax, %fs
        movl    %eax, %gs
        movl    %eax, %ss

        // EBP = the output address: the start, aligned upwards, and no lower than the link base.
        movl    PAGE_LOAD_ALIGNMENT(%esi), %eax
        decl    %eax
        addl    %eax, %ebp
        notl    %eax
        andl    %eax, %ebp
        movl    $KERNEL_LINK_BASE, %eax
        cmpl    %eax, %ebp
        jae     2f
        movl    %eax, %ebp

        // EBX = where the output area ends, and the copy with it.
2:      movl    PAGE_REQUIRED_MEMORY_SIZE(%esi), %ebx
        addl    %ebp, %ebx
        leal    extraction_stack_top@GOTOFF(%ebx), %esp
        pushl   $0
        popfl

        // Backwards, because the copy lies higher and may overlap the original.
        pushl   %esi
        leal    zeroed_data_start@GOTOFF - 4(%edx), %esi
        leal    zeroed_data_start@GOTOFF - 4(%ebx), %edi
        movl    $FILLED_IN, %ecx
        filled_as startup_file_dwords
        std
        rep movsl
        cld
        popl    %esi

        // The kernel may be decoded over the original, and over its table.
        load_gdt %ebx
        leal    FILLED_IN(%ebx), %eax
        filled_as startup_end_to_continuation
        jmp     *%eax

        // The payload follows at 0x94. If the assembler stops here, the startup has grown too long.
        .org    0x94, 0xcc

        .section .data.relocation_gdt, "aw"
        .balign 8
        .globl  relocation_gdt
relocation_gdt:
        // The processor never reads the null slot, so it holds the operand of LGDT.
        .word   gdt_end - relocation_gdt - 1
        .long   0
        .org    CODE_SELECTOR
        .quad   0x00cf9a000000ffff      // flat 4 GiB, execute and read
        .org    DATA_SELECTOR
        .quad   0x00cf92000000ffff      // flat 4 GiB, read and write
gdt_end:
