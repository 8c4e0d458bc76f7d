# LSTAMP.COM, the program for MS-DOS: the tool's own sources, with a
# start-up and the few library functions they call, linked into one
# segment and written out as the bytes that DOS loads at offset 100h.
enable_language(ASM)
set(dos_runtime ${CMAKE_CURRENT_LIST_DIR}/runtime)
add_executable(lstamp src/main.cpp
  ${dos_runtime}/start.S
  ${dos_runtime}/dos_start.cpp
  ${dos_runtime}/buffer_segments.cpp
  ${dos_runtime}/c_library.cpp)
# The streams' buffers lie in segments of their own, reached through FS and
# GS (runtime/buffer_segments.cpp).
target_compile_definitions(layerstamp_core PUBLIC LAYERSTAMP_BUFFERS_IN_SEGMENTS)
set_target_properties(lstamp PROPERTIES OUTPUT_NAME LSTAMP SUFFIX .ELF
                                        LINK_DEPENDS ${dos_runtime}/lstamp.ld)
target_link_libraries(lstamp PRIVATE layerstamp_core layerstamp_warnings)
# The library functions themselves: the compiler may not turn their loops
# into calls of the very functions they are.
set_source_files_properties(${dos_runtime}/c_library.cpp PROPERTIES COMPILE_OPTIONS -ffreestanding)
target_link_options(lstamp PRIVATE -Wl,-T,${dos_runtime}/lstamp.ld
                                   -Wl,-Map,${CMAKE_BINARY_DIR}/LSTAMP.MAP)
add_custom_command(TARGET lstamp POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:lstamp> ${CMAKE_BINARY_DIR}/LSTAMP.COM
                   COMMAND ${CMAKE_COMMAND} -DCOM=${CMAKE_BINARY_DIR}/LSTAMP.COM
                           -DMAP=${CMAKE_BINARY_DIR}/LSTAMP.MAP -P ${CMAKE_CURRENT_LIST_DIR}/segment_room.cmake
                   BYPRODUCTS ${CMAKE_BINARY_DIR}/LSTAMP.COM
                   COMMENT "Writing LSTAMP.COM")
