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
