# One ctest entry per GoogleTest suite: every case of a suite runs in one
# process, so a process start (several times dearer under the sanitizers)
# and the suite's fixture are paid once per suite, not once per case.
#
# The suites are listed when ctest runs, and again only when the executable
# is newer than the list. Each run writes GoogleTest's JSON report to
# <build>/informes_gtest/<executable>/<suite>.json, from which
# scripts/ctest-resumen.mjs counts the cases.

set(TARVO_SUITES_LISTAR ${CMAKE_CURRENT_LIST_DIR}/suites_gtest_listar.cmake)

# tarvo_suites_gtest(<target> ENVIRONMENT <var=value;...>)
function(tarvo_suites_gtest objetivo)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${objetivo}")
  set(lista "${base}_suites.cmake")
  set(informes "${CMAKE_BINARY_DIR}/informes_gtest/${objetivo}")
  string(CONCAT contenido
    "set(tarvo_ejecutable [==[$<TARGET_FILE:${objetivo}>]==])\n"
    "set(tarvo_lista [==[${lista}]==])\n"
    "set(tarvo_informes [==[${informes}]==])\n"
    "set(tarvo_entorno [==[${arg_ENVIRONMENT}]==])\n"
    "set(tarvo_objetivo [==[${objetivo}]==])\n"
    "include([==[${TARVO_SUITES_LISTAR}]==])\n")
  file(GENERATE OUTPUT "${base}_suites_incluir.cmake" CONTENT "${contenido}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_suites_incluir.cmake")
endfunction()
