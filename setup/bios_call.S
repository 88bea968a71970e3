// bios_call(AL = vector, EDX = in, ECX = out or 0): the one gateway to the BIOS.
//
// A BIOS may return with anything in any register, even in the upper half of ESP.

#include "setup/assembly_constants.h"

#define INT_OPCODE 0xcd
#define PUSHAL_ECX 24

        .code16
        .section .bios_call, "awx"
        .globl  bios_call
bios_call:
        pushfl
        pushw   %fs
        pushw   %gs
        pushal

        // INT takes its vector only from the instruction itself.
        cmpb    %al, interrupt_vector
        je      1f
        movb    %al, interrupt_vector
        jmp     1f                      // discards what a 386 or 486 has prefetched

1:      subw    $IMAGE_SIZE, %sp
        movw    %dx, %si
        movw    %sp, %di
        movw    $IMAGE_SIZE / 4, %cx
        rep movsl
        popal
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popfl

        .byte   INT_OPCODE
interrupt_vector:
        .byte   0

        pushfl
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushal

        cld
        movzwl  %sp, %esp
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es

        movw    IMAGE_SIZE + PUSHAL_ECX(%esp), %di
        testw   %di, %di
        jz      2f
        movw    %sp, %si
        movw    $IMAGE_SIZE / 4, %cx
        rep movsl

2:      addw    $IMAGE_SIZE, %sp
        popal
        popw    %gs
        popw    %fs
        popfl
        retl
