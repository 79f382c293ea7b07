# Bash completion, installed where bash-completion looks for it.

include(GNUInstallDirs)

# Fills TEMPLATE's @ZARNIK_CLI_OPTIONS@ with the options the built TARGET
# lists in its --help, so the completion follows them as they change.
function(zarnik_bash_completion name target template)
  add_custom_command(
    OUTPUT ${name}.bash
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DTEMPLATE=${template}
            -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}.bash -P ${PROJECT_SOURCE_DIR}/cmake/write_bash_completion.cmake
    DEPENDS ${target} ${template} ${PROJECT_SOURCE_DIR}/cmake/write_bash_completion.cmake
    VERBATIM)
  add_custom_target(bash_completion_${name} ALL DEPENDS ${name}.bash)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${name})
endfunction()
