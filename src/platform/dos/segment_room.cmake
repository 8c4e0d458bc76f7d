# Says, after each link, how large LSTAMP.COM is and how much room is left
# in its segment under the stack's reserve, from the link map: what a
# change that the DOS build compiles costs. Run with -DCOM= and -DMAP=;
# the DOS tests and the DOS benchmark read its line too.
file(READ ${MAP} link_map)
string(REGEX MATCH "(0x[0-9a-f]+) +__bss_end = " found "${link_map}")
set(bss_end ${CMAKE_MATCH_1})
string(REGEX MATCH "(0x[0-9a-f]+) +stack_reserve = " found "${link_map}")
set(reserve ${CMAKE_MATCH_1})
math(EXPR room "0xFFFE - ${reserve} - ${bss_end}")
file(SIZE ${COM} size)
math(EXPR reserve_bytes "${reserve}")
message("LSTAMP.COM: ${size} bytes; ${room} bytes of room in its segment, under a stack reserve of ${reserve_bytes}")
