# What Windows builds: its file system, and the copy of a large input on
# two threads.
set(platform_sources ${CMAKE_CURRENT_LIST_DIR}/../heap_buffer_memory.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/windows_file_system.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/windows_calls.cpp)
set(platform_copies_on_two_threads ON)
# Linked statically, the .exe runs on a Windows machine with nothing
# installed.
set(platform_program_link_options -static -s)
