# The tests of a Windows build (cmake/mingw-w64-x86_64.cmake). ctest runs them under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR (cmake/wine-run).

# GoogleTest built from its sources with the cross compiler (Debian's package googletest).
set(MARVEK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the Windows build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MARVEK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Starting Wine cold takes about 2 s and its server lingers for seconds after: one server for
# the whole ctest run serves every test warm, and the last step ends it, so that no Wine
# process outlives the tests. ctest adds both steps to any selection of tests that needs them.
add_test(NAME wine_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
add_test(NAME wine_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
set(MARVEK_WINE_TEST_PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT MARVEK_WINE_SHARED_SERVER=1)
# Test discovery runs each test program once at build time, cold, and preparing the prefix
# the first time takes another 10 s: well beyond discovery's default 5 s.
set(MARVEK_GTEST_DISCOVER_OPTIONS DISCOVERY_TIMEOUT 120 PROPERTIES ${MARVEK_WINE_TEST_PROPERTIES})

add_subdirectory(tests/core)
add_subdirectory(tests/words)
add_subdirectory(tests/editing)
add_subdirectory(tests/links)
add_subdirectory(tests/window)
add_subdirectory(tests/code_page)
add_subdirectory(tests/win32)
add_subdirectory(tests/packaging)
