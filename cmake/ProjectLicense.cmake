# quillby_license_text(VARIABLE): the project's license (LICENSE), for a program to carry, with each
# paragraph on one line, which a window wraps at its own width (the file's lines, wrapped at 100
# columns, would break again in a narrower window). A change to the file configures again.
function(quillby_license_text variable)
  set(file ${PROJECT_SOURCE_DIR}/LICENSE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(STRIP "${text}" text)
  string(REPLACE "\n\n" "<paragraph>" text "${text}")
  string(REPLACE "\n" " " text "${text}")
  string(REPLACE "<paragraph>" "\n\n" text "${text}")
  string(APPEND text "\n")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
