# The Windows build's tests, included by tests/CMakeLists.txt: each program runs under wine
# (CMAKE_CROSSCOMPILING_EMULATOR), in the prefix the test preset names (scripts/test's windows
# stage makes it and keeps one wineserver running for the whole run).

# The test programs are listed when ctest runs, in its prefix, not when they are built.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The program answers at all: the C++ runtime, static, and the entry point.
add_test(NAME quillby_version COMMAND quillby --version)
set_tests_properties(quillby_version PROPERTIES LABELS unit
                     PASS_REGULAR_EXPRESSION "^quillby ${PROJECT_VERSION}\r?\n$")

quillby_add_tests(backends/windows LIBS quillby_backends_windows LABELS threads)

# End to end: quillby.exe under wine beside the emulated dongle (tests/e2e/windows), driven by a
# program of the host's build, which the windows stage builds beside it. They share a prefix of
# their own, where each run starts and stops its own wineserver: one at a time.
set(QUILLBY_HOST_BUILD "${PROJECT_SOURCE_DIR}/build/default" CACHE PATH
    "The host's build, with e2e_windows_tests and quillby_fake_dongle")
foreach(test IN ITEMS StatusReadsTheDongleThroughTheHidClassWithLinuxsKeys StatusExitsAsOnLinux
                     WatchFollowsAChangeAnUnplugAndAReplugAndEndsOnCtrlC
                     FrenchFromTheUsersWindowsLanguageInUtf8 HistoryIsWrittenAndReadBack)
  add_test(NAME e2e_windows.${test}
           COMMAND ${QUILLBY_HOST_BUILD}/tests/e2e_windows_tests
                   --gtest_filter=WindowsCommandsTest.${test})
  set_tests_properties(e2e_windows.${test} PROPERTIES
                       LABELS e2e TIMEOUT 600 RESOURCE_LOCK wineprefix_e2e
                       ENVIRONMENT "QUILLBY_WINDOWS_EXECUTABLE=$<TARGET_FILE:quillby>;WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix-e2e")
endforeach()
# Windows' install rules again where paths are Windows' own: drive roots, backslashes.
quillby_add_tests(backends/windows/rules LIBS quillby_backends_windows_rules)
# The desktop's icon, its menu, launch at login and the files, at the boundary wine cannot show.
quillby_add_tests(backends/windows/desktop LIBS quillby_backends_windows_desktop)
target_compile_definitions(backends_windows_desktop_tests PRIVATE UNICODE _UNICODE)
