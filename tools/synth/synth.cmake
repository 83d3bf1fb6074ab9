# The game's sounds, made by the synth tool into the generated assets. They are made again when what they
# are made from changes: the tool's own sources, the song rows and chart tables, the note-set data. (Not on
# every relink of the tool, which follows every change of the engine and the game.)
file(GLOB RD_SYNTH_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/synth/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/synth/*.h)
file(GLOB RD_CHART_TABLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/charts/*.cpp ${CMAKE_SOURCE_DIR}/game/gameplay/MusicData.cpp)
file(GLOB_RECURSE RD_CHART_DATA CONFIGURE_DEPENDS ${RD_ASSETS_DIR}/charts/*.txt)
set(RD_SYNTH_STAMP ${RD_GENERATED_DIR}/Audio/synth.stamp)
# The synthesis loops run optimised and uninstrumented even in the test build, to keep the build short.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/synth/Synth.cpp ${CMAKE_CURRENT_SOURCE_DIR}/synth/main.cpp
                            PROPERTIES COMPILE_OPTIONS "-O2;-fno-sanitize=all")
add_custom_command(OUTPUT ${RD_SYNTH_STAMP}
                   COMMAND synth ${RD_GENERATED_DIR}
                   COMMAND ${CMAKE_COMMAND} -E touch ${RD_SYNTH_STAMP}
                   DEPENDS ${RD_SYNTH_SOURCES} ${RD_CHART_TABLES} ${RD_CHART_DATA}
                   COMMENT "Synthesising the game's sounds and song audio"
                   VERBATIM)
add_custom_target(rd_sounds ALL DEPENDS ${RD_SYNTH_STAMP})
