# The icon sprites and location backdrops, painted by the icons tool into the generated assets. Painting
# needs the SDL backend; without it there is no tool and no pictures. Made again when the tool's sources,
# the painter or the catalogues change (not on every relink of the tool).
if(NOT TARGET icons)
  return()
endif()
rd_link_whole(icons rd_engine_sdl)
# The world map's coastlines are read from Debian's GSHHG files, which are netCDF.
pkg_check_modules(NETCDF REQUIRED IMPORTED_TARGET netcdf)
target_link_libraries(icons PRIVATE PkgConfig::NETCDF)
set(RD_COAST_FILE /usr/share/gmt-gshhg/binned_GSHHS_c.nc)
file(GLOB RD_ICONS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/icons/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/icons/*.h
     ${CMAKE_SOURCE_DIR}/engine/backend/sdl/SdlIconPainter.* ${CMAKE_SOURCE_DIR}/engine/backend/sdl/SdlPicture.*)
file(GLOB RD_ICONS_CATALOGUES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/catalogues/*.cpp)
set(RD_ICONS_STAMP ${RD_GENERATED_DIR}/Sprites/icons.stamp)
add_custom_command(OUTPUT ${RD_ICONS_STAMP}
                   COMMAND icons ${RD_GENERATED_DIR}
                   COMMAND ${CMAKE_COMMAND} -E touch ${RD_ICONS_STAMP}
                   DEPENDS ${RD_ICONS_SOURCES} ${RD_ICONS_CATALOGUES} ${RD_COAST_FILE}
                   COMMENT "Painting the icon sprites and location backdrops"
                   VERBATIM)
add_custom_target(rd_icons ALL DEPENDS ${RD_ICONS_STAMP})
