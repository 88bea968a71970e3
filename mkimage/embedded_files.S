// The two linked programs, each as a pair of pointers to its first byte and behind its last.
.macro  embed name, path
        .section .rodata
1:      .incbin "\path"
2:
        .section .data.rel.ro, "aw"
        .balign 8
        .globl  \name
\name:  .dc.a   1b, 2b
.endm

        embed   setup_elf, SETUP_ELF
        embed   protected_part_elf, PROTECTED_PART_ELF

        .section .note.GNU-stack, "", %progbits
