# A header-only library from Debian's /usr/include, for a cross build: its
# headers are used alone, through a folder that holds nothing else, since
# /usr/include on the MinGW include path would put the host's C library
# headers in front of MinGW's.
function(zarnik_header_only_library target header folder)
  if(TARGET ${target})
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${target}" variable)
  find_path(ZARNIK_HEADERS_${variable} ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  set(alone ${CMAKE_BINARY_DIR}/header-only/${variable})
  file(MAKE_DIRECTORY ${alone})
  file(CREATE_LINK ${ZARNIK_HEADERS_${variable}}/${folder} ${alone}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${alone})
endfunction()
