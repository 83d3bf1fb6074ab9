# The music packs and their recorded hashes, built from the songs' audio once the sounds are made.
set(RD_PACKS_STAMP ${RD_GENERATED_DIR}/packs/packs.stamp)
add_custom_command(OUTPUT ${RD_PACKS_STAMP}
                   COMMAND packbuild ${RD_GENERATED_DIR}
                   COMMAND ${CMAKE_COMMAND} -E touch ${RD_PACKS_STAMP}
                   DEPENDS packbuild rd_sounds ${RD_SYNTH_STAMP}
                   COMMENT "Building the music packs"
                   VERBATIM)
add_custom_target(rd_packs ALL DEPENDS ${RD_PACKS_STAMP})
