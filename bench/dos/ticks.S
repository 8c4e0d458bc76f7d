# TICKS.COM: prints the emulated time as the PC keeps it, for the DOS
# benchmark: the BIOS tick count (0040:006C, 65,536 counts of the
# 1,193,182 Hz timer a tick) and the timer's counter within the tick, as
# "TTTTTTTT CCCC" in hex. "TICKS /M" first sets the timer to count down
# once a tick (mode 2) instead of twice (mode 3, the BIOS's), with the same
# ticks, so that its counter tells the fraction.
        .code16
        .globl  _start
_start:
        cld
        cmpb    $0, 0x80
        je      .Lread
        mov     $0x34, %al          # channel 0, low then high byte, mode 2
        out     %al, $0x43
        xor     %al, %al
        out     %al, $0x40
        out     %al, $0x40
.Lread:
        push    %ds
        mov     $0x40, %ax
        mov     %ax, %ds
.Lagain:
        mov     0x6C, %bx           # the ticks, low word
        mov     0x6E, %si           # and high word
        xor     %al, %al            # latch channel 0
        out     %al, $0x43
        in      $0x40, %al
        mov     %al, %cl
        in      $0x40, %al
        mov     %al, %ch
        cmp     0x6C, %bx           # a tick between: read again
        jne     .Lagain
        pop     %ds
        mov     $text, %di
        mov     %si, %ax
        call    hex4
        mov     %bx, %ax
        call    hex4
        inc     %di                 # the space
        mov     %cx, %ax
        call    hex4
        mov     $0x40, %ah
        mov     $1, %bx
        mov     $text_end - text, %cx
        mov     $text, %dx
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21

# AX as four hex digits at DI.
hex4:
        mov     $4, %dx
.Ldigit:
        rol     $4, %ax
        push    %ax
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     .Lput
        add     $'A' - '0' - 10, %al
.Lput:
        stosb
        pop     %ax
        dec     %dx
        jnz     .Ldigit
        ret

text:   .ascii  "00000000 0000\r\n"
text_end:
