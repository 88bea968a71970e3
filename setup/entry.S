// Where a BIOS loader arrives, with DS = the segment that it loaded the setup at. The C++ code
// needs that segment in CS, DS, ES and SS, the upper half of ESP zero and the direction flag clear.

#include "setup/assembly_constants.h"

#define SIGNATURE 0x5a5aaa55
#define LOWEST_STACK_TOP (zeroed_data_end + SETUP_STACK_SIZE)
#define HIGHEST_STACK_TOP 0xfffc

        .code16
        .section .entry, "awx"
        .globl  setup_entry
setup_entry:
        movw    %ds, %ax
        movw    %ax, %es
        cld

        // DX = the top of the stack, with 0 for the segment's end. A loader's stack is kept only if
        // it lies in this segment.
        movw    %sp, %dx
        movw    %ss, %cx
        cmpw    %ax, %cx
        je      2f
        movw    $zeroed_data_end, %dx
        testb   $HEAP_END_IS_VALID, LOADED_LOADER_FLAGS
        jz      1f
        movw    LOADED_HEAP_END_OFFSET, %dx
1:      addw    $SETUP_STACK_SIZE, %dx
        jnc     2f
        xorw    %dx, %dx

2:      andw    $HIGHEST_STACK_TOP, %dx
        jnz     3f
        movw    $HIGHEST_STACK_TOP, %dx

        // A stack that starts any lower would grow into the data.
3:      cmpw    $LOWEST_STACK_TOP, %dx
        jae     4f
        movw    $LOWEST_STACK_TOP, %dx
4:      movw    %ax, %ss                // holds interrupts off for one more instruction
        movzwl  %dx, %esp
        sti

        pushw   %ds
        pushw   $5f
        lretw

5:      cmpl    $SIGNATURE, setup_signature
        jne     report_missing_signature

        movw    $zeroed_data_start, %di
        movw    $zeroed_data_end, %cx
        subw    %di, %cx
        shrw    $2, %cx
        xorl    %eax, %eax
        rep stosl

        calll   setup_main

// Only this sector is known to be in memory, so the message can rely on nothing but bios_call: not
// on the console, whose code and variables may hold anything.
report_missing_signature:
        movw    $missing_signature_text, %si
1:      lodsb
        testb   %al, %al
        jz      2f
        movb    %al, teletype_request + IMAGE_EAX
        movb    $VIDEO_SERVICE, %al
        movl    $teletype_request, %edx
        xorl    %ecx, %ecx
        calll   bios_call
        jmp     1b
2:      hlt
        jmp     2b

missing_signature_text:
        .asciz  "\007No setup signature found...\r\n"

teletype_request:
        .org    teletype_request + IMAGE_EBX
        .long   TELETYPE_PAGE_AND_COLOUR
        .org    teletype_request + IMAGE_ECX
        .long   1
        .org    teletype_request + IMAGE_EAX
        .long   TELETYPE_OUTPUT
        .org    teletype_request + IMAGE_EFLAGS
        .long   1                       // carry, as in every request

        // The last bytes of the setup in the file: if they were loaded, all of it was.
        .section .signature, "a"
        .balign 4
setup_signature:
        .long   SIGNATURE
