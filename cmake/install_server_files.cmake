# Runs at install time (cmake --install, cpack): writes the server's systemd unit and default settings with
# the paths of this installation. Settings follow GNUInstallDirs: prefix /usr (the packages) keeps them in
# /etc, /opt/NAME in /etc/opt/NAME, any other prefix in PREFIX/etc. Absolute destinations honour DESTDIR.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/")
  set(etc /etc)
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/opt/")
  set(etc "/etc${CMAKE_INSTALL_PREFIX}")
else()
  set(etc "${CMAKE_INSTALL_PREFIX}/etc")
endif()
set(TD_SERVER_BINARY "${CMAKE_INSTALL_PREFIX}/${TD_INSTALL_BINDIR}/tumbledash-server")
set(TD_SERVER_CONFIG "${etc}/tumbledash-server/config.json")
set(staged "${TD_GENERATED_DIR}/install${CMAKE_INSTALL_PREFIX}")
configure_file("${TD_PACKAGING_DIR}/server/tumbledash-server.service" "${staged}/tumbledash-server.service" @ONLY)
configure_file("${TD_PACKAGING_DIR}/server/config.json" "${staged}/config.json" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
     FILES "${staged}/tumbledash-server.service")
# Readable by root and the service's group (postinst sets it) only: it may name a store password.
file(INSTALL DESTINATION "${etc}/tumbledash-server" TYPE FILE FILES "${staged}/config.json"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
