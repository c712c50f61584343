# cmake -DCHECK=.../CheckLayers.cmake -DWORK_DIR=... -P check_layers_test.cmake
#
# The layer check on a small tree of its own: as it stands the tree passes, and each change below
# breaks one rule and must be told in the check's own words.
cmake_minimum_required(VERSION 3.25)

set(readme [=[
# A tree

## Layout

| folder | target | what | may use |
|---|---|---|---|
| `src/ports` | `quillby_ports` | the ports | nothing |
| `src/protocol` | `quillby_protocol` | frames; a semicolon in a row | nothing |
| `src/status` | `quillby_status` | the status | ports |
| (a group) | `quillby_core` | the core | protocol, status, ports |
| `src/app` | `quillby_app` | the shell | core |
| `src/emulator` | `quillby_emulator` | the dongle | protocol |
| `src/backends/macos/rules` | `quillby_backends_macos_rules` | the Mac's rules | ports |
| `src/backends/linux/rules` | `quillby_backends_linux_rules` | Linux's rules | ports |
| `src/backends/sqlite` | `quillby_backends_sqlite` | a store | ports, PkgConfig::SQLITE3 |
| `src/backends/gettext` | `quillby_backends_gettext` | another store | ports |
| `src/backends/sim` | `quillby_backends_sim` | the simulated backend | ports, emulator, backends/sqlite |
| `src/backends/linux` | `quillby_backends_linux` | Linux | ports, backends/linux/rules (its own), backends/sqlite, backends/gettext |
| `src/simulator` | `quillby_simulator` | the simulator | app, backends/sim, backends/macos/rules, backends/linux/rules |
| `src/main` | `quillby` | the command line | app, simulator, backends/linux |

## Building
]=])

set(layers [=[
macro(target target name type)
  list(APPEND targets ${target})
  set(name_${target} ${name})
  set(type_${target} ${type})
  set(links_${target} ${ARGN})
endmacro()
target(quillby_ports ports INTERFACE_LIBRARY)
target(quillby_protocol protocol STATIC_LIBRARY)
target(quillby_status status STATIC_LIBRARY quillby_ports)
target(quillby_core core INTERFACE_LIBRARY quillby_protocol quillby_status quillby_ports)
target(quillby_app app STATIC_LIBRARY quillby_core)
target(quillby_emulator emulator STATIC_LIBRARY quillby_protocol)
target(quillby_backends_macos_rules backends/macos/rules STATIC_LIBRARY quillby_ports)
target(quillby_backends_linux_rules backends/linux/rules STATIC_LIBRARY quillby_ports)
target(quillby_backends_sqlite backends/sqlite STATIC_LIBRARY quillby_ports PkgConfig::SQLITE3)
target(quillby_backends_gettext backends/gettext STATIC_LIBRARY quillby_ports)
target(quillby_backends_sim backends/sim STATIC_LIBRARY quillby_ports quillby_emulator
       quillby_backends_sqlite)
target(quillby_backends_linux backends/linux STATIC_LIBRARY quillby_ports
       quillby_backends_linux_rules quillby_backends_sqlite quillby_backends_gettext)
target(quillby_simulator simulator STATIC_LIBRARY quillby_app quillby_backends_sim
       quillby_backends_macos_rules quillby_backends_linux_rules)
target(quillby main EXECUTABLE quillby_app quillby_simulator quillby_backends_linux)
set(stores backends/sqlite backends/gettext)
]=])

file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/layout.md "${readme}")
set(failures)

# The check's output on the fixture tree with CHANGE made to what it links.
function(run_check change result_var output_var)
  file(WRITE ${WORK_DIR}/layers.cmake "${layers}${change}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYOUT_DOC=${WORK_DIR}/layout.md
                          -DLAYERS=${WORK_DIR}/layers.cmake -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

function(expect_pass change)
  run_check("${change}" result output)
  if(NOT result EQUAL 0)
    set(failures ${failures} "passes after \"${change}\", but failed:\n${output}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_failure change message)
  run_check("${change}" result output)
  string(FIND "${output}" "${message}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    set(failures ${failures} "after \"${change}\" says \"${message}\", but said:\n${output}"
        PARENT_SCOPE)
  endif()
endfunction()

# Both stores serve two platforms; the simulator alone links both platforms' rules.
expect_pass("")
# Any other name for a store is a platform's.
expect_pass("set(stores backends/gettext backends/sqlite)")

expect_failure("list(APPEND links_quillby_backends_sim quillby_protocol)"
               "quillby_backends_sim links what its \"may use\" in the Layout table omits: protocol")
expect_failure("list(REMOVE_ITEM links_quillby_backends_linux quillby_backends_gettext)"
               "quillby_backends_linux does not link what its \"may use\" in the Layout table names: backends/gettext")
expect_failure("target(quillby_text text STATIC_LIBRARY quillby_ports)"
               "quillby_text has no row in the Layout table")

expect_failure("list(APPEND links_quillby_status quillby_backends_sim)"
               "quillby_status, of the core, links a backend: quillby_status -> quillby_backends_sim")
expect_failure("list(APPEND links_quillby_ports quillby_simulator)"
               "quillby_ports, of the core, links the simulator: quillby_ports -> quillby_simulator")
expect_failure("list(APPEND links_quillby_protocol quillby)"
               "quillby_protocol, of the core, links an entry point: quillby_protocol -> quillby")
expect_failure("list(APPEND links_quillby_status quillby_app)"
               "quillby_status, of the core, links the shell: quillby_status -> quillby_app")
expect_failure("list(APPEND links_quillby_core quillby_backends_gettext)"
               "quillby_core, of the core, links a backend: quillby_core -> quillby_backends_gettext")
expect_failure("list(APPEND links_quillby_emulator quillby_backends_sim)\nlist(APPEND links_quillby_protocol quillby_emulator)"
               "quillby_protocol, of the core, links a backend: quillby_protocol -> quillby_emulator -> quillby_backends_sim")

expect_failure("list(APPEND links_quillby_backends_sim quillby_backends_macos_rules)"
               "quillby_backends_sim, of the sim platform, links the macos platform's backend: quillby_backends_sim -> quillby_backends_macos_rules")
expect_failure("list(APPEND links_quillby_backends_linux_rules quillby_backends_macos_rules)"
               "quillby_backends_linux_rules, of the linux platform, links the macos platform's backend: quillby_backends_linux_rules -> quillby_backends_macos_rules")
expect_failure("list(APPEND links_quillby_emulator quillby_backends_linux_rules)"
               "quillby_backends_sim, of the sim platform, links the linux platform's backend: quillby_backends_sim -> quillby_emulator -> quillby_backends_linux_rules")
expect_failure("list(APPEND links_quillby_backends_gettext quillby_backends_linux_rules)"
               "quillby_backends_gettext, a store any platform may use, links the linux platform's backend: quillby_backends_gettext -> quillby_backends_linux_rules")
expect_failure("set(stores backends/sqlite)"
               "quillby_backends_linux, of the linux platform, links the gettext platform's backend: quillby_backends_linux -> quillby_backends_gettext")
expect_failure("list(APPEND stores backends/nowhere)"
               "The store backends/nowhere is no folder backends/NAME of the build")
expect_failure("list(APPEND stores backends/linux/rules)"
               "The store backends/linux/rules is no folder backends/NAME of the build")

if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "The layer check, on its fixture tree:\n${failures}")
endif()
