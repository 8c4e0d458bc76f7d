# The first instructions of LSTAMP.COM. DOS loads the program at offset
# 100h of one segment, which CS, DS, ES and SS all point to. Until the
# processor is known to be a 386, only 8086 instructions run here.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        cld
        # DOS 3.0 or later: earlier ones lack the services the program uses.
        mov     $0x3000, %ax
        int     $0x21
        cmp     $3, %al
        jb      .Lold_dos
        # A 386 or later: an 8086 keeps bits 12 to 15 of FLAGS set, a 286
        # in real mode keeps bits 12 to 14 clear.
        pushf
        pop     %bx
        mov     %bx, %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lold_processor
        mov     %bx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %bx
        popf
        test    $0x7000, %ax
        jz      .Lold_processor
        # The whole segment: DOS gives a .COM program all the memory it
        # has, and PSP:2 is the paragraph past its end.
        mov     0x2, %ax
        mov     %cs, %bx
        sub     %bx, %ax
        cmp     $0x1000, %ax
        jb      .Lno_memory
        # Zeroed data, the stack at the segment's top, and the rest in C++.
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        # The streams' buffers: the program's block cut to its one segment
        # (4Ah), and two more of 64 KiB asked for (48h), which FS (the
        # readers' buffers) and GS (the writers') point to from now on.
        # Where DOS has not the memory, both point to the program's own
        # segment (buffer_segments.cpp lays the buffers in its room).
        mov     %ds, %dx
        mov     %dx, %fs
        mov     %dx, %gs
        mov     $0x4A00, %ax
        mov     $0x1000, %bx
        int     $0x21
        jc      .Lown_segment
        mov     $0x4800, %ax
        mov     $0x1000, %bx
        int     $0x21
        jc      .Lown_segment
        mov     %ax, %dx
        mov     $0x4800, %ax
        mov     $0x1000, %bx
        int     $0x21
        jc      .Lown_segment
        mov     %dx, %fs
        mov     %ax, %gs
        movb    $1, buffers_in_segments
.Lown_segment:
        # The stack's reserve marked, word by word, so that what a run
        # leaves unmarked tells how deep its stack went (bench/dos/stackuse.S).
        mov     $stack_marked_from, %di
        mov     $stack_marked_words, %cx
        mov     $0x5AA5, %ax
        rep stosw
        movl    $0xFFFE, %esp
        xorl    %ebp, %ebp
        calll   dos_start
.Lold_dos:
        mov     %al, %bl
        mov     $old_dos, %dx
        mov     $0x09, %ah
        int     $0x21
        cmp     $2, %bl
        jb      .Ldos_1
        mov     $0x4C02, %ax
        int     $0x21
.Ldos_1:
        int     $0x20           # DOS 1 has no exit with a status
.Lold_processor:
        mov     $old_processor, %dx
        jmp     .Lrefuse
.Lno_memory:
        mov     $no_memory, %dx
.Lrefuse:
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4C02, %ax
        int     $0x21

# Answers DOS's question after a critical error (a write-protected disk,
# an empty drive) with Fail, so that the call that met it fails and the
# run goes on instead of waiting at "Abort, Retry, Fail?".
        .globl  fail_critical_error
fail_critical_error:
        mov     $3, %al
        iret

# Ends the run on Ctrl-C or Ctrl-Break (int 23h), with ERRORLEVEL 3, after
# writing to standard error the line that names the output it leaves
# partial, when one is being written. DOS may call it in the middle of a
# service, with DS pointed at a buffer's segment: the line is the
# program's own.
        .globl  end_on_break
end_on_break:
        push    %cs
        pop     %ds
        mov     interruption_length, %cx
        jcxz    1f
        mov     $0x4000, %ax
        mov     $2, %bx
        mov     $interruption_line, %dx
        int     $0x21
1:      mov     $0x4C03, %ax
        int     $0x21

        .section .rodata.startup, "a"
old_dos:        .ascii "LSTAMP needs MS-DOS 3.0 or later\r\n$"
old_processor:  .ascii "LSTAMP needs a 386 or later\r\n$"
no_memory:      .ascii "LSTAMP needs 64 KiB of free memory\r\n$"

        .section .note.GNU-stack, "", @progbits
