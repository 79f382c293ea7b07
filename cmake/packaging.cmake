# `make package`: a Debian package of both programs, built by CPack from the
# install rules, with its dependencies found by dpkg-shlibdeps.

set(ZARNIK_MAINTAINER "Vantrel <zarnik@vantrel.example>" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")

# A package without a version suffix is a native one: Debian wants its
# changelog as changelog.gz, beside the copyright file.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zarnik)
configure_file(cmake/debian/changelog.in debian/changelog @ONLY)
configure_file(cmake/debian/copyright.in debian/copyright @ONLY)
add_custom_command(
  OUTPUT debian/changelog.gz
  COMMAND ${ZARNIK_GZIP} -9 --no-name --keep --force changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION ${doc_dir})
# What lintian is told to accept, where it looks for a package's own.
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zarnik)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarnik)
set(CPACK_PACKAGE_VERSION ${ZARNIK_VERSION})
set(CPACK_PACKAGE_VENDOR ${ZARNIK_MAKER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "upgrade BSP version 46 map files to version 47")
set(CPACK_PACKAGE_DESCRIPTION
    "Zarnik upgrades a map file of the Quake III family of engines from BSP
version 46 to version 47, in place, so that the map loads in the RTCW engine:
only the version byte changes, and a file that is not a version 46 map is
left as it is. It comes as a small desktop program, zarnik, and as
zarnik-cli, the same upgrade for shells and batch work.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The compilers' notes in .comment, which Debian's own packaging strips
# too; CPack's strip leaves them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program zarnik zarnik-cli)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZARNIK_MAINTAINER})
# "games" would want the programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its X11 and Wayland backends at run time, so no library
# dependency names them: X needs qt6-qpa-plugins, a Wayland session
# without X needs qt6-wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
