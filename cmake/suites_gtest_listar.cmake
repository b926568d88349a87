# Run by ctest (see suites_gtest.cmake): lists the executable's suites when
# the list is missing or older than the executable, then adds one test per
# suite. Expects tarvo_ejecutable, tarvo_lista, tarvo_informes, tarvo_entorno
# and tarvo_objetivo.

if(NOT EXISTS "${tarvo_ejecutable}")
  add_test(${tarvo_objetivo}_SIN_CONSTRUIR ${tarvo_objetivo}_SIN_CONSTRUIR)
  return()
endif()

if(NOT EXISTS "${tarvo_lista}" OR NOT "${tarvo_lista}" IS_NEWER_THAN "${tarvo_ejecutable}"
   OR NOT "${tarvo_lista}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${tarvo_ejecutable}" --gtest_list_tests
                  OUTPUT_VARIABLE listado ERROR_VARIABLE errores RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tarvo_ejecutable} --gtest_list_tests terminó con ${rc}:\n${listado}\n${errores}")
  endif()
  # A suite's line has no indent and ends in '.', before any "# TypeParam"
  # note; its cases follow, indented.
  string(REPLACE ";" "\\;" listado "${listado}")
  string(REPLACE "\n" ";" lineas "${listado}")
  set(suites "")
  foreach(linea IN LISTS lineas)
    if(linea MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(casos_${suite} 0)
    elseif(linea MATCHES "^  [^ ]" AND DEFINED suite)
      math(EXPR casos_${suite} "${casos_${suite}} + 1")
    endif()
  endforeach()
  # Until ctest has timed them, the suites with more cases start first, so
  # the longest do not come last.
  set(contenido "")
  foreach(suite IN LISTS suites)
    string(REPLACE "/" "_" archivo "${suite}")
    string(APPEND contenido
      "add_test([==[${suite}]==] [==[${tarvo_ejecutable}]==] [==[--gtest_filter=${suite}.*]==]"
      " [==[--gtest_output=json:${tarvo_informes}/${archivo}.json]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT [==[${tarvo_entorno}]==]"
      " COST ${casos_${suite}})\n")
  endforeach()
  file(WRITE "${tarvo_lista}" "${contenido}")
endif()
include("${tarvo_lista}")
