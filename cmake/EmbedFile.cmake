# cmake -DINPUT=file -DVARIABLE=NAME -DTEMPLATE=source.in -DOUTPUT=source -P EmbedFile.cmake
#
# Writes TEMPLATE to OUTPUT with @NAME@ replaced by the content of INPUT: a file made while building
# (such as a translated desktop entry), carried inside a program.
file(READ ${INPUT} content)
set(${VARIABLE} "${content}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
