# cmake -DPROGRAM=... -DNAME=... -DTEMPLATE=... -DOUTPUT=... -P write_completion.cmake
#
# Fills TEMPLATE with NAME (@PROGRAM@, and @FUNCTION@ for a shell function's
# name) and the options of PROGRAM --help (@OPTIONS@, and @FISH_OPTIONS@ as
# fish's complete commands).
#
# Reads the options from PROGRAM --help: each line that begins with blanks
# and a dash names options up to the first run of two blanks, as in
# "  -r, --recursive   Upgrade..." or "  -h,--help   Print...". A value
# after an option ("--output=FILE", "--output FILE") is not an option.

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with status ${status}")
endif()

# A semicolon would split CMake's lists; no option name holds one.
string(REPLACE ";" " " help "${help}")
string(REGEX MATCHALL "\n[ \t]+-[^\n]*" option_lines "\n${help}")
set(options "")
foreach(line IN LISTS option_lines)
  string(STRIP "${line}" line)
  string(REGEX REPLACE "(  |\t).*" "" names "${line}")
  string(REGEX REPLACE "[ ,]+" ";" words "${names}")
  foreach(word IN LISTS words)
    string(REGEX REPLACE "[=[].*" "" word "${word}")
    if(word MATCHES "^--?[A-Za-z0-9][-A-Za-z0-9]*$")
      list(APPEND options ${word})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES options)
if(NOT options)
  message(FATAL_ERROR "found no options in the --help of ${PROGRAM}")
endif()

list(JOIN options " " OPTIONS)
set(FISH_OPTIONS "")
foreach(option IN LISTS options)
  if(option MATCHES "^--(.*)$")
    string(APPEND FISH_OPTIONS "complete -c ${NAME} -l ${CMAKE_MATCH_1}\n")
  elseif(option MATCHES "^-(.)$")
    string(APPEND FISH_OPTIONS "complete -c ${NAME} -s ${CMAKE_MATCH_1}\n")
  else()
    string(REGEX REPLACE "^-" "" old "${option}")
    string(APPEND FISH_OPTIONS "complete -c ${NAME} -o ${old}\n")
  endif()
endforeach()
string(STRIP "${FISH_OPTIONS}" FISH_OPTIONS)
set(PROGRAM "${NAME}")
string(REPLACE "-" "_" FUNCTION "${NAME}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
