# Manual pages, compressed as Debian keeps them and installed into man1.

include(GNUInstallDirs)
find_program(ZARNIK_HELP2MAN help2man REQUIRED)
find_program(ZARNIK_GZIP gzip REQUIRED)

function(_zarnik_install_manual_page page)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${ZARNIK_GZIP} -9 --no-name --keep --force ${page}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}
    VERBATIM)
  add_custom_target(manual_page_${page} ALL DEPENDS ${page}.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# A hand-written page, SOURCE, with its @VARIABLES@ filled in.
function(zarnik_manual_page page source)
  configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
  _zarnik_install_manual_page(${page})
endfunction()

# A page made by help2man from what the built TARGET prints for --help and
# --version, so that it follows the options as they change. INCLUDE adds
# sections (help2man's --include); SUMMARY is the line after the name.
function(zarnik_generated_manual_page page target include summary)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${ZARNIK_HELP2MAN} --no-info --name=${summary} --include=${include} --output=${page}
            $<TARGET_FILE:${target}>
    DEPENDS ${target} ${include}
    VERBATIM)
  _zarnik_install_manual_page(${page})
endfunction()
