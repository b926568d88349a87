# cmake -DDIST=<folder> -DSALIDA=<folder> -P embeber_pagina.cmake
file(GLOB_RECURSE archivos LIST_DIRECTORIES false RELATIVE ${DIST} ${DIST}/*)
list(SORT archivos)
set(asm ".section .rodata\n")
set(decl "")
set(tabla "")
set(i 0)
foreach(rel IN LISTS archivos)
  string(APPEND asm ".balign 16\n.global tarvo_pag_${i}_ini\n.global tarvo_pag_${i}_fin\n"
                    "tarvo_pag_${i}_ini:\n.incbin \"${DIST}/${rel}\"\ntarvo_pag_${i}_fin:\n.byte 0\n")
  string(APPEND decl "extern \"C\" const char tarvo_pag_${i}_ini[];\nextern \"C\" const char tarvo_pag_${i}_fin[];\n")
  string(APPEND tabla "  {\"/${rel}\", std::string_view(tarvo_pag_${i}_ini, static_cast<std::size_t>(tarvo_pag_${i}_fin - tarvo_pag_${i}_ini))},\n")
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
