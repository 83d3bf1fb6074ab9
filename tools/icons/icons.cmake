# The icon sprites and location backdrops, painted by the icons tool into the generated assets. Painting
# is only for the SDL backend's window; without it there is no tool and no pictures. Made again when the
# tool's sources (the painter among them) or the catalogues change (not on every relink of the tool).
if(NOT TARGET icons)
  return()
endif()
# The painter draws colour emoji and the icon and display fonts with FreeType itself, and writes its pictures
# with libpng, at a quicker compression than SDL_image's.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(icons PRIVATE PkgConfig::FREETYPE PkgConfig::PNG)
# The world map's coastlines are read from Debian's GSHHG files, which are netCDF.
pkg_check_modules(NETCDF REQUIRED IMPORTED_TARGET netcdf)
target_link_libraries(icons PRIVATE PkgConfig::NETCDF)
set(RD_COAST_FILE /usr/share/gmt-gshhg/binned_GSHHS_c.nc)
file(GLOB RD_ICONS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/icons/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/icons/*.h)
file(GLOB RD_ICONS_CATALOGUES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/catalogues/*.cpp)
set(RD_ICONS_STAMP ${RD_GENERATED_DIR}/Sprites/icons.stamp)
add_custom_command(OUTPUT ${RD_ICONS_STAMP}
                   COMMAND icons ${RD_GENERATED_DIR}
                   COMMAND ${CMAKE_COMMAND} -E touch ${RD_ICONS_STAMP}
                   DEPENDS ${RD_ICONS_SOURCES} ${RD_ICONS_CATALOGUES} ${RD_COAST_FILE}
                   COMMENT "Painting the icon sprites and location backdrops"
                   VERBATIM)
add_custom_target(rd_icons ALL DEPENDS ${RD_ICONS_STAMP})
