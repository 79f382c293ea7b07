# zarnik-VERSION-setup.exe: the programs, README.txt and LICENSE.txt of the
# zip, in an installer made by NSIS from assets/windows/installer.nsi.in.
#
#   zarnik_add_windows_installer(PROGRAM_TARGET CLI_TARGET README LICENSE)

find_program(ZARNIK_MAKENSIS makensis REQUIRED)

function(zarnik_add_windows_installer program cli readme license)
  string(REPLACE "," "." ZARNIK_VERSION_DOTTED ${ZARNIK_VERSION_NUMBERS})
  # $ begins a variable in NSIS' strings; these copies are the function's own.
  foreach(name ZARNIK_PRODUCT_NAME ZARNIK_MAKER ZARNIK_MAKER_URL ZARNIK_COPYRIGHT ZARNIK_COMMENT)
    string(REPLACE "$" "$$" ${name} "${${name}}")
  endforeach()
  set(script ${CMAKE_BINARY_DIR}/installer/installer.nsi)
  configure_file(${PROJECT_SOURCE_DIR}/assets/windows/installer.nsi.in ${script} @ONLY)

  set(installer ${CMAKE_BINARY_DIR}/zarnik-${ZARNIK_VERSION}-setup.exe)
  # -V2: warnings and errors only; -WX: a warning fails the build.
  add_custom_command(OUTPUT ${installer}
                     COMMAND ${ZARNIK_MAKENSIS} -V2 -WX -NOCD
                             -DOUTPUT=${installer}
                             -DZARNIK_EXE=$<TARGET_FILE:${program}>
                             -DZARNIK_CLI_EXE=$<TARGET_FILE:${cli}>
                             -DZARNIK_README=${readme}
                             -DZARNIK_LICENSE=${license}
                             -DZARNIK_ICON=${ZARNIK_ICON}
                             ${script}
                     DEPENDS ${program} ${cli} ${readme} ${license} ${ZARNIK_ICON} ${script}
                     COMMENT "Building ${installer}")
  add_custom_target(windows_installer ALL DEPENDS ${installer})
  set(ZARNIK_WINDOWS_INSTALLER ${installer} PARENT_SCOPE)
endfunction()
