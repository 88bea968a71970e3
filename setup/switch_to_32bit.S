// switch_to_32bit(EAX = the entry address, EDX = the boot_info_page), both linear. The descriptor
// tables are loaded and nothing can interrupt.

#include "setup/assembly_constants.h"

#define CR0_PROTECTION 0x01

        .code16
        .section .text.switch_to_32bit, "ax"
        .globl  switch_to_32bit
switch_to_32bit:
        movl    %edx, %esi

        // EBX = the base of the segment. The flat code segment needs a linear address to jump to.
        xorl    %ebx, %ebx
        movw    %cs, %bx
        shll    $4, %ebx
        addl    %ebx, far_jump_offset
        jmp     1f                      // discards what a 386 or 486 has prefetched

1:      movw    $DATA_SELECTOR, %cx
        movw    $TASK_SELECTOR, %di

        movl    %cr0, %edx
        orb     $CR0_PROTECTION, %dl
        movl    %edx, %cr0
        ljmpl   $CODE_SELECTOR, $pm32_tail
        far_jump_offset = . - 6         // the selector follows it

        .code32
        .section .text32, "ax"
pm32_tail:
        movl    %ecx, %ds
        movl    %ecx, %es
        movl    %ecx, %fs
        movl    %ecx, %gs
        movl    %ecx, %ss
        addl    %ebx, %esp              // the same stack, by its linear address

        ltr     %di

        xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %ebx, %ebx
        xorl    %ebp, %ebp
        xorl    %edi, %edi
        lldt    %cx

        jmp     *%eax
