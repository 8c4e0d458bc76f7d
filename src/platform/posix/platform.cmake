# What a POSIX system builds: its file system, and the copy of a large
# input on two threads.
set(platform_sources ${CMAKE_CURRENT_LIST_DIR}/../heap_buffer_memory.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/posix_file_system.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/posix_calls.cpp)
set(platform_copies_on_two_threads ON)
# Linked statically, the program runs on any Linux from 3.2 with no
# library installed.
if(LAYERSTAMP_STATIC)
  set(platform_program_link_options -static)
endif()
