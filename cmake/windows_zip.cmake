# zarnik-VERSION-windows-x64.zip: the executables of this build, README.txt
# and LICENSE.txt with Windows line endings. The two texts' paths are left in
# ZARNIK_WINDOWS_README and ZARNIK_WINDOWS_LICENSE for the installer.
#
#   zarnik_add_windows_zip(TARGET...)

find_program(ZARNIK_ZIP zip REQUIRED)

function(zarnik_crlf_file source destination)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
endfunction()

function(zarnik_add_windows_zip)
  set(folder ${CMAKE_BINARY_DIR}/zip)
  configure_file(${PROJECT_SOURCE_DIR}/assets/windows/README.txt.in ${folder}/README.lf @ONLY)
  zarnik_crlf_file(${folder}/README.lf ${folder}/README.txt)
  zarnik_crlf_file(${PROJECT_SOURCE_DIR}/LICENSE ${folder}/LICENSE.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

  set(zip ${CMAKE_BINARY_DIR}/zarnik-${ZARNIK_VERSION}-windows-x64.zip)
  set(programs)
  foreach(target IN LISTS ARGN)
    list(APPEND programs $<TARGET_FILE:${target}>)
  endforeach()
  # -X: no owner or time extras; -j: no folders; -D: no folder entries.
  add_custom_command(OUTPUT ${zip}
                     COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
                     COMMAND ${ZARNIK_ZIP} -q -X -j -D ${zip} ${programs} ${folder}/README.txt ${folder}/LICENSE.txt
                     DEPENDS ${ARGN} ${folder}/README.txt ${folder}/LICENSE.txt
                     COMMENT "Packing ${zip}")
  add_custom_target(windows_zip ALL DEPENDS ${zip})
  set(ZARNIK_WINDOWS_ZIP ${zip} PARENT_SCOPE)
  set(ZARNIK_WINDOWS_README ${folder}/README.txt PARENT_SCOPE)
  set(ZARNIK_WINDOWS_LICENSE ${folder}/LICENSE.txt PARENT_SCOPE)
endfunction()
