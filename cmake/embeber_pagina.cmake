# cmake -DDIST=<folder> -DSALIDA=<folder> [-DBROTLI=<exe>] [-DGZIP=<exe>] -P embeber_pagina.cmake
# Text files also get their brotli and gzip forms, made here once at the
# highest settings and kept only when smaller, so the server never compresses.
file(GLOB_RECURSE archivos LIST_DIRECTORIES false RELATIVE ${DIST} ${DIST}/*)
list(SORT archivos)
set(COMPRIMIDOS ${SALIDA}/pagina_comprimida)
file(REMOVE_RECURSE ${COMPRIMIDOS})
set(asm ".section .rodata\n")
set(decl "")
set(tabla "")
set(i 0)

# embeber(<symbol> <file>): the file's bytes under tarvo_pag_<symbol>_ini/_fin.
macro(embeber simbolo ruta)
  string(APPEND asm ".balign 16\n.global tarvo_pag_${simbolo}_ini\n.global tarvo_pag_${simbolo}_fin\n"
                    "tarvo_pag_${simbolo}_ini:\n.incbin \"${ruta}\"\ntarvo_pag_${simbolo}_fin:\n.byte 0\n")
  string(APPEND decl "extern \"C\" const char tarvo_pag_${simbolo}_ini[];\nextern \"C\" const char tarvo_pag_${simbolo}_fin[];\n")
endmacro()

macro(vista simbolo salida)
  set(${salida} "std::string_view(tarvo_pag_${simbolo}_ini, static_cast<std::size_t>(tarvo_pag_${simbolo}_fin - tarvo_pag_${simbolo}_ini))")
endmacro()

# comprimida(<exe> <args> <ext> <symbol> <out-var>): the compressed form's view, or {} when not smaller.
function(comprimida programa opciones ext simbolo salida)
  set(${salida} "{}" PARENT_SCOPE)
  if(NOT programa)
    return()
  endif()
  set(destino ${COMPRIMIDOS}/${rel}.${ext})
  get_filename_component(carpeta ${destino} DIRECTORY)
  file(MAKE_DIRECTORY ${carpeta})
  execute_process(COMMAND ${programa} ${opciones} INPUT_FILE ${DIST}/${rel} OUTPUT_FILE ${destino} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "no se pudo comprimir ${rel} con ${programa}")
  endif()
  file(SIZE ${DIST}/${rel} original)
  file(SIZE ${destino} reducido)
  if(reducido LESS original)
    embeber(${simbolo} ${destino})
    vista(${simbolo} v)
    set(${salida} "${v}" PARENT_SCOPE)
    set(asm "${asm}" PARENT_SCOPE)
    set(decl "${decl}" PARENT_SCOPE)
  endif()
endfunction()

foreach(rel IN LISTS archivos)
  embeber(${i} ${DIST}/${rel})
  vista(${i} datos)
  set(br "{}")
  set(gz "{}")
  if(rel MATCHES "\\.(html|js|css|svg|json|txt|map)$")
    comprimida("${BROTLI}" "-c;-q;11" br ${i}_br br)
    comprimida("${GZIP}" "-c;-9;-n" gz ${i}_gz gz)
  endif()
  string(APPEND tabla "  {\"/${rel}\", ${datos}, ${br}, ${gz}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND asm ".section .note.GNU-stack,\"\",@progbits\n")
file(WRITE ${SALIDA}/pagina_embebida.S "${asm}")
file(WRITE ${SALIDA}/pagina_embebida_tabla.cpp
  "// Generated at build time: the page's files linked into the executable.\n"
  "#include \"platform/pagina_embebida.h\"\n#include <cstddef>\n${decl}"
  "namespace tarvo {\nnamespace {\nconst ArchivoPagina kArchivos[] = {\n${tabla}  {\"\", {}},\n};\n}\n"
  "std::span<const ArchivoPagina> archivosPaginaEmbebida() {\n"
  "  return std::span<const ArchivoPagina>(kArchivos, sizeof(kArchivos) / sizeof(kArchivos[0]) - 1);\n}\n}\n")
