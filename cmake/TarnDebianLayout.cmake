# TarnDebianLayout.cmake -- run by cpack in its staging folder just before the Debian package is
# made. Debian keeps games and their tools in /usr/games (a package of the games section with
# programs in /usr/bin is flagged), while an ordinary `cmake --install` puts them in bin/ where a
# PATH finds them. Both folders lie one level below the prefix, so the relative paths the programs
# keep to their data and plugin stay right.
set(_bin "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
set(_games "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games")
file(GLOB _programs "${_bin}/*")
if(NOT _programs)
    message(FATAL_ERROR "TarnDebianLayout: no programs in ${_bin}")
endif()
file(MAKE_DIRECTORY "${_games}")
foreach(program IN LISTS _programs)
    get_filename_component(name "${program}" NAME)
    file(RENAME "${program}" "${_games}/${name}")
endforeach()
file(REMOVE_RECURSE "${_bin}")
