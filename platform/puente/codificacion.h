#pragma once
// Which stored form of a page file to send for a request's Accept-Encoding.
#include <string_view>

#include "platform/pagina_embebida.h"

namespace tarvo::puente {

struct FormaArchivo {
  std::string_view datos;
  const char* codificacion;  // nullptr: as is
};

// True when `aceptadas` (an Accept-Encoding value) accepts `codificacion`
// with a weight above zero.
bool aceptaCodificacion(std::string_view aceptadas, std::string_view codificacion);

FormaArchivo elegirForma(const ArchivoPagina& archivo, std::string_view aceptadas);

}  // namespace tarvo::puente
