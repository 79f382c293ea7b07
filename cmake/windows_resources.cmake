# The Windows resources of a program (icon, version information, manifest)
# from one script, assets/windows/program.rc.in, with the values the Linux
# build uses too.
#
#   zarnik_add_windows_resources(TARGET DESCRIPTION text [PICTURES]
#                                [SETTINGS xml] [DEPENDENCIES xml])
#
# PICTURES adds what the windows show beside the icon: the link pointer and
# the banner. SETTINGS goes into the manifest's <windowsSettings>,
# DEPENDENCIES beside it (a desktop program adds Common Controls 6 and its
# DPI awareness).

# "1.00.0004" is 1,0,0,4 in the numeric fields.
if(NOT ZARNIK_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "ZARNIK_VERSION must read MAJOR.MINOR.BUILD, got: ${ZARNIK_VERSION}")
endif()
math(EXPR zarnik_version_major "${CMAKE_MATCH_1}")
math(EXPR zarnik_version_minor "${CMAKE_MATCH_2}")
math(EXPR zarnik_version_build "${CMAKE_MATCH_3}")
set(ZARNIK_VERSION_NUMBERS "${zarnik_version_major},${zarnik_version_minor},0,${zarnik_version_build}")
set(ZARNIK_ICON ${PROJECT_SOURCE_DIR}/assets/zarnik.ico)

function(zarnik_add_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PICTURES" "DESCRIPTION;SETTINGS;DEPENDENCIES" "")
  set(name ${target})
  set(pictures "")
  set(picture_files "")
  if(arg_PICTURES)
    set(ids ${PROJECT_SOURCE_DIR}/ui/toolkit/win32/resource_ids.h)
    set(assets ${PROJECT_SOURCE_DIR}/assets)
    set(picture_files ${assets}/link.cur ${assets}/banner.gif ${assets}/banner@1.25x.gif ${assets}/banner@1.5x.gif
                      ${assets}/banner@2x.gif ${ids})
    string(CONCAT pictures
      "// The pictures of the windows, under the numbers the toolkit loads them by.\n"
      "#include \"${ids}\"\n"
      "#if ZARNIK_PROGRAM_ICON != 1\n"
      "#error the program icon is the first icon group\n"
      "#endif\n"
      "ZARNIK_LINK_POINTER CURSOR \"${PROJECT_SOURCE_DIR}/assets/link.cur\"\n"
      "ZARNIK_BANNER_GIF RCDATA \"${assets}/banner.gif\"\n"
      "ZARNIK_BANNER_GIF_125 RCDATA \"${assets}/banner@1.25x.gif\"\n"
      "ZARNIK_BANNER_GIF_150 RCDATA \"${assets}/banner@1.5x.gif\"\n"
      "ZARNIK_BANNER_GIF_200 RCDATA \"${assets}/banner@2x.gif\"\n")
  endif()
  set(description ${arg_DESCRIPTION})
  set(settings ${arg_SETTINGS})
  set(dependencies ${arg_DEPENDENCIES})
  string(REPLACE "," "." manifest_version ${ZARNIK_VERSION_NUMBERS})
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/assets/windows/program.manifest.in ${manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/assets/windows/program.rc.in ${script} @ONLY)
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${ZARNIK_ICON};${manifest};${picture_files}")
  target_sources(${target} PRIVATE ${script})
endfunction()
