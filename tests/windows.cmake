# The Windows tests: Windows programs run under Wine (the build's
# CMAKE_CROSSCOMPILING_EMULATOR), through tools/wine-ctest.
include(${PROJECT_SOURCE_DIR}/cmake/googletest_from_source.cmake)
include(GoogleTest)

add_library(zarnik_test_support STATIC
  support/files.cpp
  support/files_windows.cpp
  support/journal.cpp
  support/journal_windows.cpp
  support/map_bytes.cpp
  support/pack_bytes.cpp
  support/processes_windows.cpp
)
target_include_directories(zarnik_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zarnik_test_support PUBLIC zarnik_os PRIVATE zarnik_compiler_config ZLIB::ZLIB)

# Files that the Windows programs under Wine cannot make themselves, made
# afresh for each run (see the script).
set(fixtures ${CMAKE_CURRENT_BINARY_DIR}/wine-fixtures)
add_test(NAME wine_fixtures_make COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/wine_fixtures.sh make ${fixtures})
add_test(NAME wine_fixtures_remove COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/wine_fixtures.sh remove ${fixtures})
set_tests_properties(wine_fixtures_make PROPERTIES FIXTURES_SETUP wine_fixtures)
set_tests_properties(wine_fixtures_remove PROPERTIES FIXTURES_CLEANUP wine_fixtures)
# The tests of each program are listed when they run. Under Wine, on a busy
# machine, a listing can take longer than CTest's five seconds, as the
# first one in a new prefix has.
set(wine_discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
# Wine shows the Linux root as drive Z:.
set(windows_test_properties TIMEOUT 120 FIXTURES_REQUIRED wine_fixtures ENVIRONMENT "ZARNIK_FIXTURES=Z:${fixtures}")

# The engine's libraries, each tested in the folder of its name.
add_executable(bsp_tests bsp/map_header_test.cpp)
target_link_libraries(bsp_tests PRIVATE zarnik_compiler_config zarnik_bsp zarnik_test_support GTest::gtest_main)
gtest_discover_tests(bsp_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

add_executable(os_tests os/path_text_test.cpp os/walked_open_windows_test.cpp os/windows_path_test.cpp)
target_link_libraries(os_tests PRIVATE zarnik_compiler_config zarnik_os zarnik_test_support GTest::gtest_main)
gtest_discover_tests(os_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

add_executable(upgrade_tests upgrade/upgrade_file_test.cpp upgrade/upgrade_file_windows_cases.cpp)
target_link_libraries(upgrade_tests PRIVATE zarnik_compiler_config zarnik_upgrade zarnik_test_support GTest::gtest_main)
gtest_discover_tests(upgrade_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

# The engine's libraries depend on one another one way only.
add_test(NAME engine_layering
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/layering/layering_test.py ${PROJECT_SOURCE_DIR}/engine
                 ${CMAKE_BINARY_DIR})

# The program file as Windows and Explorer see it, read on Linux.
find_program(ZARNIK_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME windows_resources_zarnik-cli
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/assets/windows_resources_test.py
                 $<TARGET_FILE:zarnik-cli> ${ZARNIK_OBJDUMP} ${ZARNIK_ICON} ${ZARNIK_VERSION}
                 ${ZARNIK_PRODUCT_NAME} ${ZARNIK_MAKER} ${ZARNIK_COMMENT})

# What a program started from cmd is handed, for the test that pastes
# printed names back into cmd.
add_executable(print_arguments support/print_arguments_windows.cpp)
target_link_libraries(print_arguments PRIVATE zarnik_compiler_config zarnik_os)
target_link_options(print_arguments PRIVATE -municode)

add_executable(cli_parts_tests cli/quoted_path_test.cpp cli/pasted_name_test.cpp cli/map_description_test.cpp)
target_link_libraries(cli_parts_tests PRIVATE zarnik_compiler_config zarnik_private_headers zarnik_cli_parts zarnik_test_support GTest::gtest_main)
target_compile_definitions(cli_parts_tests PRIVATE ZARNIK_PRINT_ARGUMENTS="Z:$<TARGET_FILE:print_arguments>")
add_dependencies(cli_parts_tests print_arguments)
gtest_discover_tests(cli_parts_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

# zarnik-cli.exe, started the Windows way from a Windows test program.
add_executable(cli_tests cli/windows_cli_test.cpp)
target_link_libraries(cli_tests PRIVATE zarnik_compiler_config zarnik_private_headers zarnik_cli_parts zarnik_test_support GTest::gtest_main)
target_compile_definitions(cli_tests PRIVATE ZARNIK_CLI="Z:$<TARGET_FILE:zarnik-cli>")
add_dependencies(cli_tests zarnik-cli)
gtest_discover_tests(cli_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

# zarnik-cli.exe cut off by Ctrl+C in a console that the test program shares
# with it.
add_executable(cli_console_tests cli/windows_ctrl_c_test.cpp zip/raw_entries.cpp)
target_link_libraries(cli_console_tests PRIVATE zarnik_compiler_config zarnik_private_headers zarnik_cli_parts zarnik_os
                      zarnik_raw_deflate zarnik_test_support GTest::gtest_main)
target_compile_definitions(cli_console_tests PRIVATE ZARNIK_CLI="Z:$<TARGET_FILE:zarnik-cli>")
add_dependencies(cli_console_tests zarnik-cli)
gtest_discover_tests(cli_console_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

add_test(NAME windows_zip
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows_zip_test.py ${ZARNIK_WINDOWS_ZIP}
                 ${PROJECT_SOURCE_DIR}/LICENSE ${ZARNIK_VERSION} $<TARGET_FILE:zarnik> $<TARGET_FILE:zarnik-cli>)

add_test(NAME windows_resources_zarnik
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/assets/windows_resources_test.py
                 $<TARGET_FILE:zarnik> ${ZARNIK_OBJDUMP} ${ZARNIK_ICON} ${ZARNIK_VERSION}
                 ${ZARNIK_PRODUCT_NAME} ${ZARNIK_MAKER} ${ZARNIK_COMMENT}
                 ${PROJECT_SOURCE_DIR}/assets/link.cur ${PROJECT_SOURCE_DIR}/assets/banner.gif)

# The windows through the real Win32 controls, on the virtual display that
# tools/wine-ctest provides. One at a time: they share the desktop's focus,
# and the tests at other dots per inch change the display's LogPixels setting
# while it runs.
set(window_test_properties TIMEOUT 60 RESOURCE_LOCK wine_desktop)
add_library(zarnik_window_test_support STATIC ui/win32/native_windows.cpp)
target_link_libraries(zarnik_window_test_support PRIVATE zarnik_compiler_config zarnik_toolkit_internals zarnik_os PUBLIC zarnik_toolkit zarnik_build_info GTest::gtest)

# The window tests that both backends share (ui/shared/), over the probe of
# the Win32 controls, and the tests of what only the Win32 windows have.
set(shared_window_tests ui/shared/main_window_test.cpp ui/shared/about_box_test.cpp ui/shared/map_chooser_test.cpp
                        ui/shared/keyboard_test.cpp ui/shared/pack_upgrade_test.cpp
                        ui/shared/probe.cpp)
add_executable(ui_tests ${shared_window_tests} ui/win32/probe_win32.cpp
                        ui/win32/main_window_win32_test.cpp ui/win32/about_box_win32_test.cpp
                        ui/win32/map_chooser_win32_test.cpp ui/win32/window_behaviour_win32_test.cpp
                        ui/win32/win32_test_main.cpp)
target_link_libraries(ui_tests PRIVATE zarnik_compiler_config zarnik_private_headers zarnik_main_window zarnik_common_dialog zarnik_upgrade zarnik_test_support
                      zarnik_window_test_support oleacc oleaut32)
zarnik_add_desktop_resources(ui_tests "Zarnik's window tests")
gtest_discover_tests(ui_tests ${wine_discovery} PROPERTIES ${window_test_properties})

# The same windows at 96, 144 and 192 dots per inch, each in a run of its
# own, as the display's DPI is set for a whole program.
add_executable(ui_high_dpi_tests ui/win32/high_dpi_win32_test.cpp ui/win32/high_dpi_main.cpp)
target_link_libraries(ui_high_dpi_tests PRIVATE zarnik_compiler_config zarnik_private_headers zarnik_main_window zarnik_common_dialog zarnik_test_support
                      zarnik_window_test_support)
zarnik_add_desktop_resources(ui_high_dpi_tests "Zarnik's window tests at several dots per inch")
foreach(dpi 96 144 192)
  gtest_discover_tests(ui_high_dpi_tests ${wine_discovery} TEST_SUFFIX .at${dpi}dpi EXTRA_ARGS --dpi=${dpi}
                       PROPERTIES ${window_test_properties})
endforeach()

# zarnik.exe started with a map or an option, its windows driven from a
# test program.
add_executable(start_tests ui/win32/start_win32_test.cpp)
target_link_libraries(start_tests PRIVATE zarnik_compiler_config zarnik_os zarnik_test_support zarnik_window_test_support
                      GTest::gtest_main)
target_compile_definitions(start_tests PRIVATE ZARNIK="Z:$<TARGET_FILE:zarnik>")
add_dependencies(start_tests zarnik)
gtest_discover_tests(start_tests ${wine_discovery} PROPERTIES ${window_test_properties})

# zarnik.exe used as a person would, on a display of its own with a window
# manager; screenshots beside those of the Linux build's session.
add_test(NAME windows_session
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_session.sh ${ZARNIK_WINE} $<TARGET_FILE:zarnik>
                 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(windows_session PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine_desktop
                     ENVIRONMENT "WINEPREFIX=${ZARNIK_WINE_PREFIX};WINEDEBUG=-all;LANG=C.UTF-8")

# The splice of a changed byte into a deflate stream, on the streams made
# for each edge case; the real maps and other compressors are the Linux
# build's.
find_package(ZLIB REQUIRED)
add_executable(deflate_tests deflate/splice_parts_test.cpp deflate/splice_stream_test.cpp deflate/deflate_streams.cpp)
target_link_libraries(deflate_tests PRIVATE zarnik_compiler_config zarnik_private_headers zarnik_deflate zarnik_raw_deflate
                      zarnik_test_support ZLIB::ZLIB GTest::gtest_main)
gtest_discover_tests(deflate_tests DISCOVERY_MODE PRE_TEST PROPERTIES ${windows_test_properties})

# The new file of a rewritten archive, as another program's moves and
# writes meet it.
add_executable(replacement_tests os/replacement_windows_test.cpp)
target_link_libraries(replacement_tests PRIVATE zarnik_compiler_config zarnik_os zarnik_test_support GTest::gtest_main)
gtest_discover_tests(replacement_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

# A file patched in place and its journal, as bytes and as files.
add_executable(patch_journal_tests os/patch_journal_test.cpp os/patched_in_place_windows_test.cpp)
target_link_libraries(patch_journal_tests PRIVATE zarnik_compiler_config zarnik_os zarnik_test_support GTest::gtest_main)
gtest_discover_tests(patch_journal_tests ${wine_discovery} PROPERTIES ${windows_test_properties})

# zarnik-cli.exe on map packs built and checked on the Linux side.
add_test(NAME wine_map_archives
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/zip/wine_archive_test.py $<TARGET_FILE:zarnik-cli>
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(wine_map_archives PROPERTIES TIMEOUT 300)

# Files dragged onto zarnik.exe from a Linux program, which Wine hands on as
# the shell's WM_DROPFILES. The drag source comes from the Linux build.
set(ZARNIK_DRAG_SOURCE ${PROJECT_SOURCE_DIR}/build/default/tests/drag_source CACHE FILEPATH
    "The Linux build's drag_source, which the drop test under Wine drags from")
add_test(NAME windows_drop
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_drop.sh ${ZARNIK_WINE} $<TARGET_FILE:zarnik>
                 ${ZARNIK_DRAG_SOURCE} ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(windows_drop PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine_desktop
                     ENVIRONMENT "WINEPREFIX=${ZARNIK_WINE_PREFIX};WINEDEBUG=-all;LANG=C.UTF-8")

add_test(NAME windows_installer_file
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows_installer_file_test.py
                 ${ZARNIK_WINDOWS_INSTALLER} ${ZARNIK_ICON} ${ZARNIK_VERSION} ${ZARNIK_PRODUCT_NAME} ${ZARNIK_MAKER})

# The installer in a Wine prefix and on a display of its own: installed,
# used, uninstalled, its pages shown.
add_test(NAME windows_installer
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows_installer_test.sh ${ZARNIK_WINE}
                 ${ZARNIK_WINDOWS_INSTALLER} ${ZARNIK_VERSION} ${ZARNIK_MAKER} ${ZARNIK_MAKER_URL}
                 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(windows_installer PROPERTIES TIMEOUT 600)
