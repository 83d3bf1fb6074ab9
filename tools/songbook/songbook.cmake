# The battle service's table of the game's songs (server/online/SongBook.cpp), written by the songbook tool
# from the charts and the locations. Made again when what it is made from changes, not on every relink.
file(GLOB RD_SONGBOOK_FROM CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/songbook/*.cpp ${CMAKE_SOURCE_DIR}/game/charts/*.cpp
     ${CMAKE_SOURCE_DIR}/game/gameplay/MusicData.cpp ${CMAKE_SOURCE_DIR}/game/catalogues/GameLocations.cpp
     ${CMAKE_SOURCE_DIR}/game/catalogues/GameSongs.cpp)
file(GLOB_RECURSE RD_SONGBOOK_CHARTS CONFIGURE_DEPENDS ${RD_ASSETS_DIR}/charts/*.txt)
set(RD_SONGBOOK_ROWS ${RD_GENERATED_DIR}/online/SongBookRows.inc)
add_custom_command(OUTPUT ${RD_SONGBOOK_ROWS}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${RD_GENERATED_DIR}/online
                   COMMAND songbook ${RD_SONGBOOK_ROWS}
                   DEPENDS ${RD_SONGBOOK_FROM} ${RD_SONGBOOK_CHARTS}
                   COMMENT "Writing the battle service's table of songs"
                   VERBATIM)
add_custom_target(rd_songbook DEPENDS ${RD_SONGBOOK_ROWS})
if(TARGET rd_server)
  add_dependencies(rd_server rd_songbook)
  target_include_directories(rd_server PRIVATE ${RD_GENERATED_DIR})
endif()
