# quillby_library(FOLDER [DEPS target...] [EXTRA_SOURCES file...])
#
# The library of src/FOLDER, named after it: quillby_<FOLDER, with "/" as "_">. Its headers are
# reached as "FOLDER/header.h" through an include root of the library's own, which holds links to
# the folder's headers only. A target therefore sees the headers of the libraries it links (directly
# or through them) and nothing else: a wrong include fails to build.
#
# quillby_executable(FOLDER NAME name [DEPS target...])
#
# An executable made of every source in src/FOLDER, seen through an include root in the same way.
#
# Both record FOLDER and the target in the global property QUILLBY_LAYOUT, which the layout check
# compares with the README.
function(quillby_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  string(REPLACE "/" "_" name "quillby_${folder}")
  quillby_folder_sources(${folder} ${name} headers sources include_root)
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
endfunction()

function(quillby_executable folder)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  quillby_folder_sources(${folder} ${ARG_NAME} headers sources include_root)
  add_executable(${ARG_NAME} ${sources})
  target_include_directories(${ARG_NAME} PRIVATE ${include_root})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} quillby_warnings)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY QUILLBY_LAYOUT "${folder}=${ARG_NAME}")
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
