# Precompiled headers: the heavy third-party headers are parsed once per build
# instead of once per file. One header set for the libraries and executables,
# one for the test executables (with GoogleTest and cpp-httplib on top).
#
# A precompiled header is only valid where the macros it depends on are the
# same, so every target that reuses one links tarvo_cabeceras, which carries
# the defines of all of them (cpp-httplib's class layout depends on its own),
# and -pthread, which GTK's flags bring to some files and which defines one.

add_library(tarvo_cabeceras INTERFACE)
target_link_libraries(tarvo_cabeceras INTERFACE
  nlohmann_json::nlohmann_json fmt::fmt date::date-tz PkgConfig::HTTPLIB Threads::Threads)
target_compile_options(tarvo_cabeceras INTERFACE -pthread)

set(TARVO_CABECERAS_ESTANDAR
  <algorithm> <atomic> <chrono> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <sstream> <string> <string_view>
  <thread> <utility> <vector>)

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tarvo_pch_vacio.cpp CONTENT "// Owns a precompiled header.\n")

add_library(tarvo_pch_bibliotecas OBJECT ${CMAKE_BINARY_DIR}/tarvo_pch_vacio.cpp)
target_link_libraries(tarvo_pch_bibliotecas PRIVATE tarvo_cabeceras)
target_precompile_headers(tarvo_pch_bibliotecas PRIVATE
  ${TARVO_CABECERAS_ESTANDAR} <nlohmann/json.hpp> <fmt/format.h> <date/tz.h>)

add_library(tarvo_pch_pruebas OBJECT ${CMAKE_BINARY_DIR}/tarvo_pch_vacio.cpp)
target_link_libraries(tarvo_pch_pruebas PRIVATE tarvo_cabeceras GTest::gmock GTest::gtest)
target_precompile_headers(tarvo_pch_pruebas PRIVATE
  ${TARVO_CABECERAS_ESTANDAR} <nlohmann/json.hpp> <fmt/format.h> <date/tz.h>
  <gtest/gtest.h> <gmock/gmock.h> <httplib.h>)

function(tarvo_precompilar_biblioteca objetivo)
  target_link_libraries(${objetivo} PRIVATE tarvo_cabeceras)
  target_precompile_headers(${objetivo} REUSE_FROM tarvo_pch_bibliotecas)
endfunction()

function(tarvo_precompilar_pruebas objetivo)
  target_link_libraries(${objetivo} PRIVATE tarvo_cabeceras)
  target_precompile_headers(${objetivo} REUSE_FROM tarvo_pch_pruebas)
endfunction()
