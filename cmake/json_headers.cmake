# nlohmann's JSON library is header-only. For a cross build its headers are
# used alone, through a folder that holds nothing else, as CLI11's are.
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_path(ZARNIK_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  set(json_folder ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${json_folder})
  file(CREATE_LINK ${ZARNIK_JSON_HEADERS}/nlohmann ${json_folder}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${json_folder})
endif()
