# cmake -DSOURCE_DIR=... -DLAYOUT=... -DPLATFORM=... -P CheckTree.cmake
#
# Checks what the build cannot: that the Layout table (docs/layout.md) names exactly the folders and
# targets the build defines (LAYOUT, written at configure time as FOLDER=TARGET lines), that every
# folder under src/ with code in it is one of them, and that no include climbs out of the include
# roots with "../". The backend of a platform other than the one configured (PLATFORM) is not built
# here: its folders and rows count only where that platform's build makes them.
file(STRINGS ${LAYOUT} built)
list(SORT built)

# Whether FOLDER (of src/) belongs to another platform's backend that this build leaves out.
function(other_platform folder out_var)
  set(other FALSE)
  if(folder MATCHES "^backends/([^/]+)")
    set(platform ${CMAKE_MATCH_1})
    if(NOT "${built}" MATCHES "(^|;)${folder}=" AND NOT platform STREQUAL PLATFORM
       AND EXISTS ${SOURCE_DIR}/src/backends/${platform}/CMakeLists.txt)
      set(other TRUE)
    endif()
  endif()
  set(${out_var} ${other} PARENT_SCOPE)
endfunction()

file(READ ${SOURCE_DIR}/docs/layout.md readme)
string(REGEX MATCH "\n## Layout\n.*" layout_section "${readme}")
string(REGEX REPLACE "\n## [^L].*" "" layout_section "${layout_section}")
string(REGEX MATCHALL "\n\\| `src/[^`]+` \\| `[^`]+`" rows "${layout_section}")
set(documented)
foreach(row ${rows})
  string(REGEX REPLACE "\n\\| `src/([^`]+)` \\| `([^`]+)`" "\\1=\\2" pair "${row}")
  string(REGEX REPLACE "=.*" "" folder "${pair}")
  other_platform(${folder} other)
  if(NOT other)
    list(APPEND documented ${pair})
  endif()
endforeach()
list(SORT documented)

set(problems)
if(NOT documented STREQUAL built)
  set(missing ${built})
  list(REMOVE_ITEM missing ${documented})
  set(extra ${documented})
  list(REMOVE_ITEM extra ${built})
  list(APPEND problems "The Layout table (docs/layout.md) and the build differ: not in the table: ${missing}; "
                       "in the table but not built: ${extra}")
endif()

# Every folder with code is a library or executable of its own.
file(GLOB_RECURSE code RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cc)
set(folders)
foreach(file ${code})
  get_filename_component(folder ${file} DIRECTORY)
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder ${folders})
  other_platform(${folder} other)
  if(NOT other AND NOT "${built}" MATCHES "(^|;)${folder}=")
    list(APPEND problems "src/${folder} holds code but is no library or executable of the build")
  endif()
endforeach()

file(GLOB_RECURSE everything ${SOURCE_DIR}/src/* ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cc
     ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cc ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cc)
foreach(file ${everything})
  file(STRINGS ${file} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
  if(climbing)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    list(APPEND problems "${shown} includes through \"../\", around the include roots: ${climbing}")
  endif()
endforeach()

if(problems)
  string(REPLACE ";" "\n  " problems "${problems}")
  message(FATAL_ERROR "The tree's layout:\n  ${problems}")
endif()
list(LENGTH built count)
message(STATUS "Layout: ${count} folders, each one target, as the Layout table says; no \"../\" includes")
