#define MULTIBOOT_MAGIC 0x1badb002
#define WANTS_MEMORY_MAP 2

        .section .multiboot, "a"
        .long   MULTIBOOT_MAGIC, WANTS_MEMORY_MAP, -(MULTIBOOT_MAGIC + WANTS_MEMORY_MAP)

        .text
        .globl  start
start:  movl    $stack_top, %esp
        pushl   %ebx
        call    load_image

// enter(address, page): hands over as little as the image is promised. There is no stack, the
// direction flag is set, and the registers hold rubbish.
        .globl  enter
enter:  movl    4(%esp), %eax
        movl    8(%esp), %esi
        movl    $0xdeadbeef, %esp
        movl    %esp, %ebx
        movl    %esp, %ebp
        movl    %esp, %edi
        std
        jmp     *%eax

        .bss
        .skip   0x1000
stack_top:
