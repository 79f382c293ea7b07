# Runs the Windows test programs under Wine, in a prefix of this build's own
# so that nothing outside the build folder is touched. tools/wine-ctest
# prepares the prefix and keeps Wine's server running around CTest.
set(ZARNIK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
find_program(ZARNIK_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ZARNIK_WINE NAMES wine64 wine REQUIRED)
# Wine garbles non-ASCII arguments under the C locale.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${ZARNIK_WINE_PREFIX} WINEDEBUG=-all LANG=C.UTF-8 ${ZARNIK_WINE})
