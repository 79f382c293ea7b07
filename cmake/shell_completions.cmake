# Completion for bash, zsh and fish, installed where each looks for it on
# Debian.

include(GNUInstallDirs)

set(ZARNIK_COMPLETION_TEMPLATES ${PROJECT_SOURCE_DIR}/cmake/completion)
set(ZARNIK_COMPLETION_PLACES
  "bash|${CMAKE_INSTALL_DATADIR}/bash-completion/completions|@name@"
  "zsh|${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions|_@name@"
  "fish|${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d|@name@.fish")

# For the built TARGET, named NAME on the command line: each shell's
# completion, filled with the options that TARGET lists in its --help, so
# that it follows them as they change.
function(zarnik_shell_completions name target)
  set(outputs "")
  foreach(place IN LISTS ZARNIK_COMPLETION_PLACES)
    string(REPLACE "|" ";" place "${place}")
    list(GET place 0 shell)
    list(GET place 1 folder)
    list(GET place 2 file_name)
    string(REPLACE "@name@" "${name}" file_name "${file_name}")
    set(template ${ZARNIK_COMPLETION_TEMPLATES}/completion.${shell}.in)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/completion/${shell}/${file_name})
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${name} -DTEMPLATE=${template}
              -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/cmake/write_completion.cmake
      DEPENDS ${target} ${template} ${PROJECT_SOURCE_DIR}/cmake/write_completion.cmake
      VERBATIM)
    install(FILES ${output} DESTINATION ${folder})
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(completions_${name} ALL DEPENDS ${outputs})
endfunction()
