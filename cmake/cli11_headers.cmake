# CLI11 is header-only. For a cross build its headers are used alone, through
# a folder that holds nothing else: /usr/include on the MinGW include path
# would put the host's C library headers in front of MinGW's.
if(NOT TARGET CLI11::CLI11)
  find_path(ZARNIK_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  set(cli11_folder ${CMAKE_BINARY_DIR}/cli11-include)
  file(MAKE_DIRECTORY ${cli11_folder})
  file(CREATE_LINK ${ZARNIK_CLI11_HEADERS}/CLI ${cli11_folder}/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${cli11_folder})
endif()
