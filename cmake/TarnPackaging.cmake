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

# The maintainer is whoever builds the package, named as Debian's own tools find them: DEBFULLNAME
# and DEBEMAIL, else git's user, else the author of the commit being packaged, else the login on
# this machine.
function(tarn_git out)
    find_program(TARN_GIT git)
    set(value "")
    if(TARN_GIT)
        execute_process(COMMAND ${TARN_GIT} ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(tarn_package_maintainer out)
    set(name "$ENV{DEBFULLNAME}")
    set(email "$ENV{DEBEMAIL}")
    # DEBEMAIL may hold the whole "Name <address>".
    if(email MATCHES "^(.*[^ ]) *<(.+)>$")
        set(name "${CMAKE_MATCH_1}")
        set(email "${CMAKE_MATCH_2}")
    endif()
    if(NOT name)
        tarn_git(name config user.name)
    endif()
    if(NOT email)
        tarn_git(email config user.email)
    endif()
    if(NOT name)
        tarn_git(name log -1 --format=%an)
    endif()
    if(NOT email)
        tarn_git(email log -1 --format=%ae)
    endif()
    if(NOT email)
        cmake_host_system_information(RESULT host QUERY FQDN)
        set(email "$ENV{USER}@${host}")
    endif()
    if(NOT name)
        set(name "$ENV{USER}")
    endif()
    set(${out} "${name} <${email}>" PARENT_SCOPE)
endfunction()
tarn_package_maintainer(TARN_PACKAGE_MAINTAINER)

# A Debian package carries its changelog; this one has an entry for the version being built, dated
# by SOURCE_DATE_EPOCH when set (scripts/package.sh sets it to the commit's date) so that the same
# commit packs the same bytes.
string(TIMESTAMP _tarn_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(_tarn_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
file(WRITE ${_tarn_changelog}.in "tarnholme (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION}, built from the project's sources.

 -- ${TARN_PACKAGE_MAINTAINER}  ${_tarn_changelog_date}
")
configure_file(${_tarn_changelog}.in ${_tarn_changelog} COPYONLY)
add_custom_command(OUTPUT ${_tarn_changelog}.gz
    COMMAND sh -c "gzip -9n -c '${_tarn_changelog}' > '${_tarn_changelog}.gz'"
    DEPENDS ${_tarn_changelog}
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${_tarn_changelog}.gz)
install(FILES ${_tarn_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What the package holds, and nothing else: scripts/package.sh builds this target alone (the tests
# and benchmarks are not packed) and configures with CMAKE_SKIP_INSTALL_ALL_DEPENDENCY so that cpack
# does not build everything again.
add_custom_target(package_contents)
foreach(target tarnholme xmplay sprtool xmplay_sdl game_data game_icons man_pages package_changelog)
    if(TARGET ${target})
        add_dependencies(package_contents ${target})
    endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/TarnDebianLayout.cmake)
set(CPACK_PACKAGE_NAME tarnholme)
set(CPACK_PACKAGE_VENDOR "the tarnholme developers")
set(CPACK_PACKAGE_CONTACT "${TARN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player arcade fighting game")
# Lines of at most 80 characters, as the package tools show them.
set(CPACK_PACKAGE_DESCRIPTION "Two fighters on one ground line, for one keyboard or two gamepads, with a
tracker-module soundtrack.
Includes xmplay, a player for XM modules, and sprtool, a sprite bank tool.")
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
