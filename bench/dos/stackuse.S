# STACKUSE.COM: runs C:\LSTAMP.COM with this command tail, and then says
# how deep its stack went, for the DOS benchmark. LSTAMP's start marks its
# stack's reserve with the word 5AA5h; once it has ended, its memory is
# free but not cleared, and its segment is the first above this program
# that begins as a program segment prefix (int 20h) and holds LSTAMP's
# first instructions at 100h. Prints "NNNNN bytes of stack", counted from
# the segment's top.
        .code16
        .globl  _start

        .set    marked_from, 0xFFFE - 12 * 1024   # lstamp.ld's stack_reserve

_start:
        cld
        mov     $stack_top, %sp
        mov     $0x4A00, %ax                # keep only this program
        mov     $(program_end - _start + 0x100 + 15) / 16 + 1, %bx
        int     $0x21
        jc      .Lfail
        mov     %cs, block_segment + 4      # the tail, as given
        mov     %cs, block_segment + 8
        mov     %cs, block_segment + 12
        mov     $0x4B00, %ax
        mov     $lstamp, %dx
        mov     $block_segment, %bx
        int     $0x21
        jc      .Lfail
        mov     %cs, %ax
        add     $(program_end - _start + 0x100 + 15) / 16, %ax
.Lnext:
        inc     %ax
        cmp     $0xA000, %ax
        jae     .Lfail_es
        mov     %ax, %es
        cmpw    $0x20CD, %es:0
        jne     .Lnext
        cmpw    $0xB8FC, %es:0x100          # cld; mov $3000h, %ax
        jne     .Lnext
        cmpw    $0x3000, %es:0x102
        jne     .Lnext
        mov     $marked_from, %di
.Lscan:
        cmpw    $0x5AA5, %es:(%di)
        jne     .Lfound
        add     $2, %di
        jmp     .Lscan
.Lfound:
        push    %cs
        pop     %es
        mov     $0xFFFE, %ax
        sub     %di, %ax
        mov     $digits + 5, %di
        mov     $10, %bx
.Ldigit:
        xor     %dx, %dx
        div     %bx
        add     $'0', %dl
        dec     %di
        mov     %dl, (%di)
        test    %ax, %ax
        jnz     .Ldigit
        mov     %di, %dx
        mov     $0x0900, %ax
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21
.Lfail_es:
        push    %cs
        pop     %es
.Lfail:
        mov     $0x4C01, %ax
        int     $0x21

lstamp:         .asciz "C:\\LSTAMP.COM"
digits:         .ascii "      bytes of stack\r\n$"
# The EXEC parameter block: the environment (this one's), the tail (this
# one's, at 80h), and the two FCBs (this one's).
block_segment:  .word 0, 0x80, 0, 0x5C, 0, 0x6C, 0
                .p2align 1
                .skip 256
stack_top:
program_end:
