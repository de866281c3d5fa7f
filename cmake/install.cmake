# What `cmake --install` puts under its prefix, and the Debian package made from it by
# `cpack -G DEB` in the build tree:
#   bin/pellow                the launcher (pelgo of the build tree), prn2txt, kfdump
#   libexec/pellow/           the loggers, their companion programs and the stand-ins of the
#                             outside programs (viewer, shell), found by the launcher only
#   share/pellow/             the shipped data files, copied into every new contest directory
#   share/pellow/broker/      the broker's set-up for a Field Day group (acl, configuration)
#   share/pellow/web/         the scoreboard page, with the MQTT client when the build has it
#   share/man/man1/           pellow.1, prn2txt.1, kfdump.1
#   share/doc/pellow/         copyright, changelog
# The launcher finds the programs and the data relative to its own directory
# (PELLOW_PROGRAMS_FROM_BIN and PELLOW_DATA_FROM_BIN, set beside GNUInstallDirs).
set(PELLOW_INSTALL_PROGRAMS ${CMAKE_INSTALL_LIBEXECDIR}/pellow)
set(PELLOW_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/pellow)
set(PELLOW_INSTALL_DOC ${CMAKE_INSTALL_DATADIR}/doc/pellow)

install(TARGETS pellow-ss pellow-fd pel1_pgm pel2_pgm view_pgm command_com
  RUNTIME DESTINATION ${PELLOW_INSTALL_PROGRAMS})
install(TARGETS prn2txt kfdump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:pelgo> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME pellow)
# A program installed under another name is not stripped by the install step itself.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pellow\")
endif()")

# The data files: the regular files of data/ (its screens/ are the sources of screens.scr)
# and screens.scr as the build compiles it.
file(GLOB PELLOW_SHIPPED_DATA LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PELLOW_DATA_DIR}/*)
install(FILES ${PELLOW_SHIPPED_DATA} ${CMAKE_BINARY_DIR}/data/screens.scr
  DESTINATION ${PELLOW_INSTALL_DATA})
install(FILES ${PELLOW_DATA_DIR}/broker/acl ${PELLOW_DATA_DIR}/broker/pellow-fd.conf
  DESTINATION ${PELLOW_INSTALL_DATA}/broker)
# The page as the build made it in <build>/web; its MQTT client (the npm package's browser
# build, MIT licence: see the copyright file) is there only where npm was present.
install(FILES ${CMAKE_BINARY_DIR}/web/index.html ${CMAKE_BINARY_DIR}/web/scoreboard.css
  ${CMAKE_BINARY_DIR}/web/score.js ${CMAKE_BINARY_DIR}/web/board.js
  DESTINATION ${PELLOW_INSTALL_DATA}/web)
install(FILES ${CMAKE_BINARY_DIR}/web/mqtt.min.js DESTINATION ${PELLOW_INSTALL_DATA}/web OPTIONAL)

# Manual pages and the changelog, compressed as Debian keeps them (gzip -9n: no name, no time
# stamp, so the same sources give the same bytes).
find_program(PELLOW_GZIP gzip REQUIRED)
set(PELLOW_MAN_PAGES
  ${CMAKE_SOURCE_DIR}/tools/pelgo/pellow.1
  ${CMAKE_SOURCE_DIR}/tools/prn2txt/prn2txt.1
  ${CMAKE_SOURCE_DIR}/tools/kfdump/kfdump.1)
set(PELLOW_COMPRESSED)
foreach(source ${PELLOW_MAN_PAGES} ${CMAKE_SOURCE_DIR}/packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(packed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${PELLOW_GZIP} -9n -c ${source} > ${packed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  list(APPEND PELLOW_COMPRESSED ${packed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${PELLOW_COMPRESSED})
list(POP_BACK PELLOW_COMPRESSED PELLOW_CHANGELOG)
install(FILES ${PELLOW_COMPRESSED} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${PELLOW_CHANGELOG}
  DESTINATION ${PELLOW_INSTALL_DOC})

# The Debian package. Depends comes from the shared libraries the programs link (dpkg-shlibdeps);
# the broker a Field Day group needs runs on one computer of the group, so it is only suggested,
# and only when the network part is built.
set(PELLOW_PACKAGE_MAINTAINER "Pellow developers <pellow@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contest loggers for the ARRL Sweepstakes and Field Day")
set(CPACK_PACKAGE_DESCRIPTION "\
Pellow-SS logs the ARRL Sweepstakes and Pellow-FD the ARRL Field Day, each in a
full-screen form in the terminal. Every contact is on the disk before it is
acknowledged. The loggers warn of duplicates, keep the score, the rate and the
sections worked, page through, search, correct and print the log, and export it
as Cabrillo and ADIF. Field Day stations of one group can share their contacts
through an MQTT broker.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELLOW_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(PELLOW_HAVE_NET)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS mosquitto)
  # Pellow-FD loads the MQTT client library when its network link first starts (not at program
  # start), so the shared-library scan cannot see it: it is named here. 1.6 brought the MQTT 5
  # calls the link uses.
  list(APPEND PELLOW_LOADED_LIBRARIES "libmosquitto1 (>= 1.6)")
endif()
if(PELLOW_HAVE_RIG)
  # The rig control library is loaded the same way, when a rig link starts (or the Radio
  # dialogue lists its models), by the soname of this package.
  list(APPEND PELLOW_LOADED_LIBRARIES "libhamlib4 (>= 4.0)")
endif()
if(PELLOW_LOADED_LIBRARIES)
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${PELLOW_LOADED_LIBRARIES})
endif()
include(CPack)
