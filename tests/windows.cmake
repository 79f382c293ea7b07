# The Windows tests: Windows programs run under Wine (the build's
# CMAKE_CROSSCOMPILING_EMULATOR), through tools/wine-ctest.
include(${PROJECT_SOURCE_DIR}/cmake/googletest_from_source.cmake)
include(GoogleTest)

add_library(zarnik_test_support STATIC
  support/files.cpp
  support/files_windows.cpp
  support/map_bytes.cpp
  support/processes_windows.cpp
)
target_include_directories(zarnik_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zarnik_test_support PRIVATE zarnik_engine)

# A map kept from being written by the file system itself, for the cases
# about access denied: Wine runs as root, who ignores the read-only bits.
set(immutable_map ${CMAKE_CURRENT_BINARY_DIR}/immutable/map.bsp)
add_test(NAME immutable_map_make COMMAND support/immutable_map.sh make ${immutable_map}
         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME immutable_map_remove COMMAND support/immutable_map.sh remove ${immutable_map}
         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(immutable_map_make PROPERTIES FIXTURES_SETUP immutable_map)
set_tests_properties(immutable_map_remove PROPERTIES FIXTURES_CLEANUP immutable_map)
set(windows_test_properties TIMEOUT 120 FIXTURES_REQUIRED immutable_map ENVIRONMENT "ZARNIK_IMMUTABLE_MAP=Z:${immutable_map}")

add_executable(engine_tests engine/map_header_test.cpp engine/path_text_test.cpp engine/upgrade_file_test.cpp
                            engine/upgrade_file_windows_cases.cpp)
target_link_libraries(engine_tests PRIVATE zarnik_engine zarnik_test_support GTest::gtest_main)
gtest_discover_tests(engine_tests DISCOVERY_MODE PRE_TEST PROPERTIES ${windows_test_properties})

# The program file as Windows and Explorer see it, read on Linux.
find_program(ZARNIK_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME windows_resources_zarnik-cli
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/assets/windows_resources_test.py
                 $<TARGET_FILE:zarnik-cli> ${ZARNIK_OBJDUMP} ${ZARNIK_ICON} ${ZARNIK_VERSION}
                 ${ZARNIK_PRODUCT_NAME} ${ZARNIK_MAKER} ${ZARNIK_COMMENT})
