# quillby_library(FOLDER [DEPS target...] [EXTRA_SOURCES file...] [EXCLUDE file...])
#
# The library of src/FOLDER, named after it: quillby_<FOLDER, with "/" as "_">. Its headers are
# reached as "FOLDER/header.h" through an include root of the library's own, which holds links to
# the folder's headers only. EXCLUDE names sources of the folder left out (another system's
# implementation of a header). A target therefore sees the headers of the libraries it links (directly
# or through them) and nothing else: a wrong include fails to build.
#
# quillby_executable(FOLDER NAME name [DEPS target...])
#
# An executable made of every source in src/FOLDER, seen through an include root in the same way.
#
# quillby_group(NAME DEPS target...)
#
# quillby_NAME, a library of no code of its own that links DEPS, for those that use them all.
#
# The first two record FOLDER and the target in the global property QUILLBY_LAYOUT, a group NAME and
# its target in QUILLBY_GROUPS; the layout checks compare them and what they link with the Layout
# table of docs/layout.md (quillby_write_layout). With QUILLBY_CHECK_HEADERS, each header of the
# folder is also compiled alone (twice included) against what the target uses and nothing else, so
# a header that leans on an include its users happen to make first fails to build.
function(quillby_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES;EXCLUDE" ${ARGN})
  string(REPLACE "/" "_" name "quillby_${folder}")
  quillby_folder_sources(${folder} ${name} headers sources include_root)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/src/${folder}/${excluded})
  endforeach()
  list(APPEND sources ${ARG_EXTRA_SOURCES})

  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE quillby_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLBY_LAYOUT "${folder}=${name}")
  set_property(GLOBAL APPEND PROPERTY QUILLBY_HEADERS_${name} ${headers})
  # Through the library itself: what is added to it later (definitions, links) counts too.
  quillby_header_check(${folder} ${name} "${headers}" ${name})
endfunction()

function(quillby_executable folder)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  quillby_folder_sources(${folder} ${ARG_NAME} headers sources include_root)
  add_executable(${ARG_NAME} ${sources})
  target_include_directories(${ARG_NAME} PRIVATE ${include_root})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} quillby_warnings)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY QUILLBY_LAYOUT "${folder}=${ARG_NAME}")
  quillby_header_check(${folder} ${ARG_NAME} "${headers}" ${ARG_DEPS})
  if(TARGET ${ARG_NAME}_header_check)
    target_include_directories(${ARG_NAME}_header_check PRIVATE ${include_root})
  endif()
endfunction()

function(quillby_group name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(quillby_${name} INTERFACE)
  target_link_libraries(quillby_${name} INTERFACE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY QUILLBY_GROUPS "${name}=quillby_${name}")
endfunction()

# quillby_write_layout(): for the layout checks (tests/CMakeLists.txt), layout.txt, a FOLDER=TARGET
# line for each folder of src/, and layers.cmake, what each target of src/ links as configured and
# the stores (QUILLBY_STORES). Called once every target is made, so a link added after quillby_library
# counts too.
function(quillby_write_layout)
  get_property(layout GLOBAL PROPERTY QUILLBY_LAYOUT)
  get_property(groups GLOBAL PROPERTY QUILLBY_GROUPS)
  get_property(stores GLOBAL PROPERTY QUILLBY_STORES)
  set(layers "# What each target of src/ links, by the name of its folder or group.\n")
  foreach(entry ${layout} ${groups})
    string(REGEX REPLACE "=.*" "" name "${entry}")
    string(REGEX REPLACE ".*=" "" target "${entry}")
    get_target_property(type ${target} TYPE)
    quillby_target_links(${target} links)
    string(APPEND layers "list(APPEND targets ${target})\n"
                         "set(name_${target} ${name})\n"
                         "set(type_${target} ${type})\n"
                         "set(links_${target} ${links})\n")
  endforeach()
  string(APPEND layers "set(stores ${stores})\n")
  list(JOIN layout "\n" layout)
  file(WRITE ${PROJECT_BINARY_DIR}/layout.txt "${layout}\n")
  file(WRITE ${PROJECT_BINARY_DIR}/layers.cmake "${layers}")
endfunction()

# What TARGET links, privately or not, but the warnings: targets and external libraries by the names
# the build gives them.
function(quillby_target_links target out_var)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  set(links)
  foreach(link IN LISTS direct interface)
    # A static library passes its private links on to be linked, not to be used.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    # "::@(...)" marks a link made from another folder's CMakeLists.txt.
    if(link AND NOT link MATCHES "-NOTFOUND$|^::@" AND NOT link STREQUAL "quillby_warnings")
      list(APPEND links ${link})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out_var} ${links} PARENT_SCOPE)
endfunction()

# quillby_header_check(FOLDER TARGET HEADERS link...): an object library TARGET_header_check of one
# generated source per header, which includes that header alone, twice, and links only what is
# given (and the warnings). It builds only if every header stands alone.
function(quillby_header_check folder target headers)
  if(NOT QUILLBY_CHECK_HEADERS OR NOT headers)
    return()
  endif()
  set(check_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_header_check)
  set(check_sources)
  foreach(header ${headers})
    get_filename_component(file_name ${header} NAME)
    set(included "${folder}/${file_name}")
    # CONFIGURE writes only on change: a new configure rebuilds nothing that stood.
    file(CONFIGURE OUTPUT ${check_dir}/${file_name}.cc
         CONTENT "#include \"@included@\"\n#include \"@included@\"\n" @ONLY)
    list(APPEND check_sources ${check_dir}/${file_name}.cc)
  endforeach()
  add_library(${target}_header_check OBJECT ${check_sources})
  target_link_libraries(${target}_header_check PRIVATE ${ARGN} quillby_warnings)
endfunction()

# The folder's headers and sources, and an include root that links its headers alone.
function(quillby_folder_sources folder target headers_var sources_var root_var)
  set(source_dir ${PROJECT_SOURCE_DIR}/src/${folder})
  set(include_root ${PROJECT_BINARY_DIR}/include/${target})
  file(GLOB headers CONFIGURE_DEPENDS ${source_dir}/*.h)
  file(GLOB sources CONFIGURE_DEPENDS ${source_dir}/*.cc)

  file(REMOVE_RECURSE ${include_root})
  file(MAKE_DIRECTORY ${include_root}/${folder})
  foreach(header ${headers})
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${include_root}/${folder}/${file_name} SYMBOLIC)
  endforeach()
  set(${headers_var} ${headers} PARENT_SCOPE)
  set(${sources_var} ${sources} PARENT_SCOPE)
  set(${root_var} ${include_root} PARENT_SCOPE)
endfunction()
