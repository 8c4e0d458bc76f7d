/* LSTAMP.COM: one segment, loaded by DOS at offset 100h, behind the
   program segment prefix. Code, data, zeroed data and the stack must all
   fit in its 64 KiB; the stack grows down from its top. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The deepest stack measured, a dry run's, was 8.6 KiB. */
stack_reserve = 12K;
/* The reserve that the start marks (start.S), below the stack's first words. */
stack_marked_from = 0xFFFE - stack_reserve;
stack_marked_words = (stack_reserve - 16) / 2;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.*)
    }
    ASSERT(__bss_end + stack_reserve <= 0xFFFE,
           "LSTAMP.COM: code, data and stack do not fit in one 64 KiB segment")
}
