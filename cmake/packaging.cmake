# Installing like a Linux program: `cmake --install` (GNUInstallDirs, DESTDIR) and two Debian packages built by
# CPack, "tumbledash" (the game) and "tumbledash-server" (the hosted services as a systemd service).
# Their files live in packaging/game/ and packaging/server/; packaging/test_packages.sh checks the packages.
include(GNUInstallDirs)

set(TD_VERSION 0.1.0)
set(TD_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(TD_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${TD_GENERATED_DIR})  # the manual pages' commands write into it

# A program records only the shared libraries it uses, so the packages' dependencies (read from them by
# dpkg-shlibdeps) name no library of the other program: the game needs no PostgreSQL client, the server
# no SDL.
foreach(program tumbledash tumbledash-server)
  target_link_options(${program} PRIVATE LINKER:--as-needed)
endforeach()

# The game's icon, drawn by the game's own art at each size the desktop picks from; manual pages compressed
# as Debian keeps them.
set(TD_ICON_SIZES 48 128 256)
set(TD_GENERATED_FILES)
foreach(size ${TD_ICON_SIZES})
  set(icon ${TD_GENERATED_DIR}/icons/${size}/tumbledash.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TD_GENERATED_DIR}/icons/${size}
    COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp
            $<TARGET_FILE:tumbledash> --write-icon ${icon} --icon-size ${size}
    DEPENDS tumbledash VERBATIM)
  list(APPEND TD_GENERATED_FILES ${icon})
endforeach()
foreach(page game/tumbledash.6 server/tumbledash-server.8)
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${TD_GENERATED_DIR}/${name}.gz
    COMMAND gzip -9 -n -c ${TD_PACKAGING_DIR}/${page} > ${TD_GENERATED_DIR}/${name}.gz
    DEPENDS ${TD_PACKAGING_DIR}/${page})
  list(APPEND TD_GENERATED_FILES ${TD_GENERATED_DIR}/${name}.gz)
endforeach()
add_custom_target(td_install_files ALL DEPENDS ${TD_GENERATED_FILES})

# The game.
install(TARGETS tumbledash RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${TD_PACKAGING_DIR}/game/tumbledash.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
foreach(size ${TD_ICON_SIZES})
  install(FILES ${TD_GENERATED_DIR}/icons/${size}/tumbledash.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${TD_GENERATED_DIR}/tumbledash.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

# The server. The unit and the default settings name installed paths, which depend on the prefix chosen at
# install time (cpack installs with /usr), so a script writes them then.
install(TARGETS tumbledash-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${TD_GENERATED_DIR}/tumbledash-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
install(CODE "set(TD_PACKAGING_DIR \"${TD_PACKAGING_DIR}\")
set(TD_GENERATED_DIR \"${TD_GENERATED_DIR}\")
set(TD_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")" COMPONENT server)
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_server_files.cmake COMPONENT server)

# The packages: `cpack -G DEB` in a build folder (the Makefile's `make package`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumbledash)
set(CPACK_PACKAGE_VERSION ${TD_VERSION})
set(CPACK_PACKAGE_CONTACT "Tumbledash developers <tumbledash@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME tumbledash)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The fonts the game draws every text with (platform/render/font_set.h); the art and sounds are drawn by
# the game itself. Links open through xdg-open when it is there.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-color-emoji")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_GAME_DESCRIPTION "race-and-capture board game for two to four players
Each seat throws its die and moves its four pawns from its base around the board into its home;
stopping on a lone opponent pawn sends it back. Three rule variants, public tables with coin stakes
where bots take the empty seats, private rooms joined by a code, friends, a leaderboard and chat.
It plays on services embedded in the game or on a tumbledash-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tumbledash-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
# adduser makes the service's system user (postinst).
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${TD_PACKAGING_DIR}/server/conffiles;${TD_PACKAGING_DIR}/server/postinst;${TD_PACKAGING_DIR}/server/prerm;${TD_PACKAGING_DIR}/server/postrm")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "hosted services of the Tumbledash board game
Accounts, records, rooms and chat for many copies of the game on many machines, over WebSocket,
with health and metrics endpoints on the same port. Runs as a systemd service with its own user;
the store is SQLite under /var/lib/tumbledash-server, or PostgreSQL.")
include(CPack)

# The packages' test builds them from this build folder's programs: in an optimised build without
# sanitizers only (what would be shipped).
if(TD_TESTS AND NOT TD_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME Packaging.DebianPackages
    COMMAND bash ${TD_PACKAGING_DIR}/test_packages.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/package-test)
  set_tests_properties(Packaging.DebianPackages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
