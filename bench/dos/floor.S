# FLOOR.COM: the least a DOS stamp of IN.TXT into FLOOR.OUT can do, for the
# DOS benchmark: the header line, then each line of the input with a CR
# LF for its end, whether it ended in LF or CR LF. A line is one search for
# its LF (repne scasb) and one copy (rep movsl, then rep movsb); a CR just
# before an LF is stepped back over. Loads of 16 KiB; the output goes out
# once it holds 16 KiB. It does nothing else: no Ctrl-Z, no other CR, no
# checks but the DOS calls'.
        .code16
        .globl  _start

        .set    load_size, 16 * 1024
        .set    input, 0x1000               # the load, to 0x5000
        .set    output, 0x5010              # the stamp, to 0xD012 at most
        .set    flush_at, output + 16 * 1024

_start:
        cld
        movb    $0, output - 1              # no CR before the stamp
        mov     $0x3D00, %ax
        mov     $in_name, %dx
        int     $0x21
        jc      .Lfail
        mov     %ax, in_handle
        mov     $0x3C00, %ax
        xor     %cx, %cx
        mov     $out_name, %dx
        int     $0x21
        jc      .Lfail
        mov     %ax, out_handle
        mov     $output, %bp
        movw    $0x0D4C, (%bp)              # "L" CR
        movb    $0x0A, 2(%bp)               # LF
        add     $3, %bp

.Lload:
        mov     $0x3F00, %ax
        mov     in_handle, %bx
        mov     $load_size, %cx
        mov     $input, %dx
        int     $0x21
        jc      .Lfail
        test    %ax, %ax
        jz      .Ldone
        mov     $input, %si
        mov     %ax, %dx
        add     %si, %dx                    # DX: the load's end

.Lline:
        mov     %dx, %cx
        sub     %si, %cx
        jz      .Lload
        mov     %si, %di
        mov     $0x0A, %al
        repne scasb
        jne     .Lpart
        mov     %di, %cx                    # DI: past the LF
        dec     %cx
        sub     %si, %cx                    # CX: the bytes before it
        xchg    %di, %bp                    # DI: the stamp; BP: past the LF
        call    copy
        cmpb    $0x0D, -1(%di)
        jne     .Lend
        dec     %di
.Lend:
        mov     $0x0A0D, %ax
        stosw
        mov     %bp, %si
        mov     %di, %bp
        cmp     $flush_at, %bp
        jb      .Lline
        call    flush
        jmp     .Lline

.Lpart:                                     # the rest of the load, a line's start
        cmp     $flush_at, %bp
        jb      1f
        call    flush
1:      mov     %dx, %cx
        sub     %si, %cx
        mov     %bp, %di
        call    copy
        mov     %di, %bp
        jmp     .Lload

.Ldone:
        call    flush
        mov     $0x3E00, %ax
        mov     out_handle, %bx
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21
.Lfail:
        mov     $0x4C01, %ax
        int     $0x21

# CX bytes from SI to DI, four at a time and then one.
copy:
        mov     %cx, %ax
        shr     $2, %cx
        rep movsl
        mov     %ax, %cx
        and     $3, %cx
        rep movsb
        ret

# The stamp so far, written; BP back at its start.
flush:
        push    %dx
        mov     %bp, %cx
        mov     $output, %dx
        sub     %dx, %cx
        mov     $0x4000, %ax
        mov     out_handle, %bx
        int     $0x21
        pop     %dx
        jc      .Lfail
        mov     $output, %bp
        ret

in_name:    .asciz "IN.TXT"
out_name:   .asciz "FLOOR.OUT"
in_handle:  .word 0
out_handle: .word 0
