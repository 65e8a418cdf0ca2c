# TarnPackaging.cmake -- the Debian package: what `cmake --install` puts in place, under /usr, with
# the desktop entry, the manual pages and the licence beside the programs and their data.
include_guard(GLOBAL)

set(_tarn_packaging ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${_tarn_packaging}/tarnholme.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual pages, compressed as Debian keeps them (-n: the same bytes on every build).
set(_tarn_man_pages)
foreach(page tarnholme.6 xmplay.1 sprtool.1)
    string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
    set(_compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${_compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "gzip -9n -c '${_tarn_packaging}/man/${page}' > '${_compressed}'"
        DEPENDS ${_tarn_packaging}/man/${page}
        VERBATIM)
    list(APPEND _tarn_man_pages ${_compressed})
    install(FILES ${_compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${_tarn_man_pages})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnholme)
set(CPACK_PACKAGE_VENDOR "the tarnholme developers")
set(CPACK_PACKAGE_CONTACT "tarnholme developers <tarnholme@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player arcade fighting game")
set(CPACK_PACKAGE_DESCRIPTION "Two fighters on one ground line, for one keyboard or two gamepads, \
with a tracker-module soundtrack.\nIncludes xmplay, a player for XM modules, and sprtool, a sprite bank tool.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/tarnholme")
# The dependencies are those of the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
include(CPack)
