# What MS-DOS builds: its file system over int 21h, a copy on its one
# thread, translations a line at a time on the runtime's string
# instructions, and a program of its own, LSTAMP.COM (program.cmake), with the
# start-up and library functions of runtime/ in place of a C library.
set(platform_sources ${CMAKE_CURRENT_LIST_DIR}/dos_file_system.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/dos_services.cpp)
set(platform_copies_on_two_threads OFF)
set(platform_translates_by_lines ON)
set(platform_program ${CMAKE_CURRENT_LIST_DIR}/program.cmake)
