# Builds the page with Vite into the build folder and embeds every file of it
# into the executable (assembler .incbin plus a table of paths).
set(TARVO_PAGINA_DIR ${CMAKE_BINARY_DIR}/pagina)
set(TARVO_PAGINA_SELLO ${CMAKE_BINARY_DIR}/pagina.sello)

if(TARVO_PAGINA)
  find_program(NPM npm REQUIRED)
  file(GLOB_RECURSE fuentes_pagina CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/frontend/src/*.js ${PROJECT_SOURCE_DIR}/frontend/src/*.jsx
    ${PROJECT_SOURCE_DIR}/frontend/src/*.css ${PROJECT_SOURCE_DIR}/frontend/public/*)
  list(FILTER fuentes_pagina EXCLUDE REGEX "\\.test\\.jsx?$")
  add_custom_command(OUTPUT ${TARVO_PAGINA_SELLO}
    COMMAND ${CMAKE_COMMAND} -E env TARVO_PAGINA_DIR=${TARVO_PAGINA_DIR} ${NPM} exec --offline -- vite build --logLevel warn
    COMMAND ${CMAKE_COMMAND} -E touch ${TARVO_PAGINA_SELLO}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/frontend
    DEPENDS ${fuentes_pagina} ${PROJECT_SOURCE_DIR}/frontend/index.html
            ${PROJECT_SOURCE_DIR}/frontend/vite.config.js ${PROJECT_SOURCE_DIR}/frontend/package-lock.json
            # The page reads the program's version from these at build time.
            ${PROJECT_SOURCE_DIR}/frontend/versionPrograma.js ${PROJECT_SOURCE_DIR}/CMakeLists.txt
    COMMENT "Construyendo la página"
    VERBATIM)
else()
  # No npm: a one-page notice instead of the page.
  file(MAKE_DIRECTORY ${TARVO_PAGINA_DIR})
  file(WRITE ${TARVO_PAGINA_DIR}/index.html "<!doctype html><title>tarvo-pos</title><p>Página no construida.</p>")
  file(TOUCH ${TARVO_PAGINA_SELLO})
endif()

find_program(TARVO_BROTLI brotli)
find_program(TARVO_GZIP gzip)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/pagina_embebida.S ${CMAKE_BINARY_DIR}/pagina_embebida_tabla.cpp
  COMMAND ${CMAKE_COMMAND} -DDIST=${TARVO_PAGINA_DIR} -DSALIDA=${CMAKE_BINARY_DIR}
          -DBROTLI=${TARVO_BROTLI} -DGZIP=${TARVO_GZIP}
          -P ${PROJECT_SOURCE_DIR}/cmake/embeber_pagina.cmake
  DEPENDS ${TARVO_PAGINA_SELLO} ${PROJECT_SOURCE_DIR}/cmake/embeber_pagina.cmake
  COMMENT "Embebiendo la página"
  VERBATIM)

set(TARVO_PAGINA_FUENTES ${CMAKE_BINARY_DIR}/pagina_embebida.S ${CMAKE_BINARY_DIR}/pagina_embebida_tabla.cpp)
