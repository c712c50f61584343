# quillby_library(NAME FOLDER folder [DEPS target...] [EXTRA_SOURCES file...])
#
# One library per source folder, with its dependencies declared. Headers are reached as
# "folder/header.h" through an include root of the library's own, which holds links to the
# folder's headers only. A target therefore sees the headers of the libraries it links (directly or
# through them) and nothing else: a wrong include fails to build.
function(quillby_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS;EXTRA_SOURCES" ${ARGN})
  set(folder ${ARG_FOLDER})
  set(source_dir ${PROJECT_SOURCE_DIR}/src/${folder})
  set(include_root ${PROJECT_BINARY_DIR}/include/${name})

  file(GLOB headers CONFIGURE_DEPENDS ${source_dir}/*.h)
  file(GLOB sources CONFIGURE_DEPENDS ${source_dir}/*.cc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cc$")
  list(APPEND sources ${ARG_EXTRA_SOURCES})

  file(REMOVE_RECURSE ${include_root})
  file(MAKE_DIRECTORY ${include_root}/${folder})
  foreach(header ${headers})
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${include_root}/${folder}/${file_name} SYMBOLIC)
  endforeach()

  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE quillby_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
