// The image does not boot from a BIOS loader yet.
        .code16
        .section .entry, "ax"
        .globl  setup_entry
setup_entry:
        hlt
        jmp     setup_entry
