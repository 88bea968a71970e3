// From the boot image to C++. On every road the kernel is entered in flat 32-bit protected mode, at
// its physical address, with ESI = the boot_info_page. It brings the rest itself: descriptors,
// stack, page tables, and the zeros of its .bss.

// Every address in the kernel has been relocated, so it lies this far above the physical one
// wherever the kernel was loaded.
#define VIRTUAL_OFFSET 0xc0000000
#define PHYSICAL(symbol) (symbol - VIRTUAL_OFFSET)

#define CODE_SELECTOR 0x08
#define DATA_SELECTOR 0x10
#define CR0_PAGING 0x80000000
#define CR4_LARGE_PAGES 0x10
#define LARGE_PAGE_SIZE 0x400000
#define LARGE_WRITABLE_PAGE 0x83

        .text
        .globl  kernel_entry
kernel_entry:
        cli
        cld

        // UEFI firmware may have left paging on, with every address mapped to itself.
        movl    %cr0, %eax
        andl    $~CR0_PAGING, %eax
        movl    %eax, %cr0

        lgdt    PHYSICAL(gdt_pointer)
        ljmp    $CODE_SELECTOR, $PHYSICAL(1f)
1:      movl    $DATA_SELECTOR, %eax
        movl    %eax, %ds
        movl    %eax, %es
        movl    %eax, %ss

        movl    $PHYSICAL(bss_start), %edi
        movl    $PHYSICAL(bss_end), %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb

        // Map the first 3 GiB to themselves, and the first 1 GiB once more at VIRTUAL_OFFSET.
        movl    $PHYSICAL(page_directory), %edi
        movl    %edi, %cr3
        movl    $LARGE_WRITABLE_PAGE, %eax
        movl    $1024, %ecx
2:      stosl
        addl    $LARGE_PAGE_SIZE, %eax
        cmpl    $VIRTUAL_OFFSET, %eax
        jb      3f
        subl    $VIRTUAL_OFFSET, %eax
3:      loop    2b

        movl    $CR4_LARGE_PAGES, %eax
        movl    %eax, %cr4
        movl    %cr0, %eax
        orl     $CR0_PAGING, %eax
        movl    %eax, %cr0

        // kernel_main(page), at its virtual address and with the stack aligned to 16.
        movl    $stack_top - 12, %esp
        pushl   %esi
        movl    $kernel_main, %eax
        call    *%eax
4:      hlt
        jmp     4b

        .data
        .balign 8
gdt:    .quad   0
        .quad   0x00cf9a000000ffff      // flat 4 GiB code
        .quad   0x00cf92000000ffff      // flat 4 GiB data
gdt_pointer:
        .word   gdt_pointer - gdt - 1
        .long   PHYSICAL(gdt)

        .bss
        .balign 4096
page_directory:
        .skip   4096
        .skip   16384
stack_top:

        .section .note.GNU-stack, "", @progbits
