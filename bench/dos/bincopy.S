# BINCOPY.COM: copies IN.TXT to COPY.OUT as bytes, 60 KiB a call (3Fh and
# 40h), for the DOS benchmark: what moving the bytes through DOS costs.
        .code16
        .globl  _start
_start:
        mov     $0x3D00, %ax
        mov     $in_name, %dx
        int     $0x21
        jc      .Lfail
        mov     %ax, %si
        mov     $0x3C00, %ax
        xor     %cx, %cx
        mov     $out_name, %dx
        int     $0x21
        jc      .Lfail
        mov     %ax, %di
.Lcopy:
        mov     $0x3F00, %ax
        mov     %si, %bx
        mov     $60 * 1024, %cx
        mov     $buffer, %dx
        int     $0x21
        jc      .Lfail
        test    %ax, %ax
        jz      .Ldone
        mov     %ax, %cx
        mov     $0x4000, %ax
        mov     %di, %bx
        int     $0x21
        jc      .Lfail
        jmp     .Lcopy
.Ldone:
        mov     $0x3E00, %ax
        mov     %di, %bx
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21
.Lfail:
        mov     $0x4C01, %ax
        int     $0x21

in_name:  .asciz "IN.TXT"
out_name: .asciz "COPY.OUT"
        .p2align 4
buffer:
