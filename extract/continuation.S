// The 32-bit startup jumps here, in the moved copy.
//
//   EBX  the end of the copy in memory      ESI  the boot_info_page
//   ESP  extraction_stack_top               EBP  the output address
//
// symbol@GOTOFF is the distance of a symbol from the end; see protected_part.ld.

        .code32
        .section .continuation, "ax"
        .globl  pm_relocated_continue
pm_relocated_continue:
        // This clears the stack too, which is still empty.
        xorl    %eax, %eax
        leal    zeroed_data_start@GOTOFF(%ebx), %edi
        leal    zeroed_data_end@GOTOFF(%ebx), %ecx
        subl    %edi, %ecx
        shrl    $2, %ecx
        rep stosl

        // The padding between here and the rest of the code varies, so a relative call won't do.
        pushl   %ebp
        pushl   %esi
        leal    extraction_main@GOTOFF(%ebx), %eax
        call    *%eax

        xorl    %ebx, %ebx
        jmp     *%eax
        .size   pm_relocated_continue, . - pm_relocated_continue

        .section .bss.extraction_stack, "aw", @nobits
        .balign 4
        .globl  extraction_stack, extraction_stack_top
extraction_stack:
        .skip   0x1000
extraction_stack_top:
