/*
 * Picks the stored form of a page file that a request accepts. The header value is split at
 * commas, each element's name is compared without case, and its parameters are searched for a zero
 * weight. All pieces are views into the caller's text, so nothing is copied.
 */
#include "platform/puente/codificacion.h"

#include <cctype>

namespace tarvo::puente {

namespace {

std::string_view recortar(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool igualesSinMayusculas(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// "q=0", "q=0.0", "q=0.000" weigh nothing; anything else counts.
bool pesoCero(std::string_view params) {
  while (!params.empty()) {
    auto fin = params.find(';');
    auto p = recortar(params.substr(0, fin));
    params = fin == std::string_view::npos ? std::string_view{} : params.substr(fin + 1);
    // Parameters other than q are passed over.
    if (p.size() < 2 || (p[0] != 'q' && p[0] != 'Q') || p[1] != '=') continue;
    auto v = recortar(p.substr(2));
    // A missing value or one not starting with 0 counts as a weight. With "0.5" the 5 ends the
    // loop below as non-zero, while "0.000" runs through and means refused.
    if (v.empty() || v[0] != '0') return false;
    for (char c : v.substr(1))
      if (c != '.' && c != '0') return false;
    return true;
  }
  return false;
}

}  // namespace

// The first element with the name decides: "br;q=0, br" refuses br.
bool aceptaCodificacion(std::string_view aceptadas, std::string_view codificacion) {
  while (!aceptadas.empty()) {
    auto fin = aceptadas.find(',');
    auto elemento = aceptadas.substr(0, fin);
    aceptadas = fin == std::string_view::npos ? std::string_view{} : aceptadas.substr(fin + 1);
    auto pc = elemento.find(';');
    auto nombre = recortar(elemento.substr(0, pc));
    if (igualesSinMayusculas(nombre, codificacion))
      return pc == std::string_view::npos || !pesoCero(elemento.substr(pc + 1));
  }
  return false;
}

// Brotli is tried before gzip whatever their relative weights, so "gzip;q=1, br;q=0.1" still gets
// brotli when that form exists. The returned view points into the page's data and must not outlive
// it.
FormaArchivo elegirForma(const ArchivoPagina& archivo, std::string_view aceptadas) {
  if (!archivo.brotli.empty() && aceptaCodificacion(aceptadas, "br")) return {archivo.brotli, "br"};
  if (!archivo.gzip.empty() && aceptaCodificacion(aceptadas, "gzip")) return {archivo.gzip, "gzip"};
  return {archivo.datos, nullptr};
}

}  // namespace tarvo::puente
