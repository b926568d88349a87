/*
 * Appends JSON to the caller's string as each method is called, with no tree and no stack of open
 * containers. Each value and key first passes through separar, where two flags decide whether a
 * comma is due. The caller must balance openings and closings and follow each clave with one
 * value, and the string must outlive the writer.
 */
#include "platform/puente/escritor_json.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tarvo::puente {

EscritorJson::EscritorJson(std::string& salida)
    : salida_(salida),
      serializador_(nlohmann::detail::output_adapter<char>(salida), ' ', nlohmann::json::error_handler_t::replace),
      cadena_(std::string()) {}

// For {"a":1,"b":2}: the opening sets primero_, so "a" gets no comma; trasClave_ spares the 1; "b"
// finds both flags false and gets one.
void EscritorJson::separar() {
  if (trasClave_) {
    trasClave_ = false;
    return;
  }
  if (!primero_) salida_.push_back(',');
  primero_ = false;
}

void EscritorJson::abrirObjeto() {
  separar();
  salida_.push_back('{');
  primero_ = true;
}

void EscritorJson::cerrarObjeto() {
  salida_.push_back('}');
  // The closed container was itself a value of its parent, so the next sibling needs a comma even
  // if the container was empty.
  primero_ = false;
}

void EscritorJson::abrirLista() {
  separar();
  salida_.push_back('[');
  primero_ = true;
}

void EscritorJson::cerrarLista() {
  salida_.push_back(']');
  primero_ = false;
}

void EscritorJson::clave(std::string_view k) {
  texto(k);
  salida_.push_back(':');
  // Set after texto, whose own separar would otherwise use the flag up before the value arrives.
  trasClave_ = true;
}

void EscritorJson::texto(std::string_view s) {
  separar();
  cadena_.get_ref<std::string&>().assign(s);
  serializador_.dump(cadena_, false, false, 0);
}

void EscritorJson::numero(double d) {
  separar();
  if (!std::isfinite(d)) {
    salida_ += "null";
    return;
  }
  std::array<char, 64> b;
  char* fin = nlohmann::detail::to_chars(b.data(), b.data() + b.size(), d);
  salida_.append(b.data(), fin);
}

void EscritorJson::entero(std::int64_t n) {
  separar();
  // The longest int64 takes 20 characters with its sign, so the conversion cannot run out of room.
  std::array<char, 24> b;
  const auto r = std::to_chars(b.data(), b.data() + b.size(), n);
  salida_.append(b.data(), r.ptr);
}

void EscritorJson::logico(bool b) {
  separar();
  salida_ += b ? "true" : "false";
}

void EscritorJson::nulo() {
  separar();
  salida_ += "null";
}

void EscritorJson::textos(const std::vector<std::string>& lista) {
  abrirLista();
  for (const auto& s : lista) texto(s);
  cerrarLista();
}

void EscritorJson::valor(const nlohmann::json& j) {
  separar();
  serializador_.dump(j, false, false, 0);
}

}  // namespace tarvo::puente
