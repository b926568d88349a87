#pragma once
// Writes a JSON answer straight into its text, with the bytes the bridge's
// own dump gives for the same document (no spaces; strings through the same
// escaper, invalid UTF-8 replaced; numbers in the same shortest form; a
// number that is not finite as null). The caller gives an object's members
// in the order a document would hold them: sorted by key.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::puente {

class EscritorJson {
 public:
  explicit EscritorJson(std::string& salida);

  void abrirObjeto();
  void cerrarObjeto();
  void abrirLista();
  void cerrarLista();
  // An object's member name; its value comes next.
  void clave(std::string_view k);

  void texto(std::string_view s);
  void numero(double d);
  // A whole number as a document holds an integer: no decimal point.
  void entero(std::int64_t n);
  void logico(bool b);
  void nulo();
  void textos(const std::vector<std::string>& lista);

  // A member and its value in one call. Named apart by kind: an overload
  // would take a literal "" as a bool.
  void campoTexto(std::string_view k, std::string_view s) { clave(k); texto(s); }
  void campoNumero(std::string_view k, double d) { clave(k); numero(d); }
  void campoEntero(std::string_view k, std::int64_t n) { clave(k); entero(n); }
  void campoLogico(std::string_view k, bool b) { clave(k); logico(b); }
  // A whole document, as the bridge dumps it.
  void valor(const nlohmann::json& j);

 private:
  // A comma before every value but a container's first.
  void separar();

  std::string& salida_;
  nlohmann::detail::serializer<nlohmann::json> serializador_;
  nlohmann::json cadena_;  // one string reused for every text written
  bool primero_ = true;
  bool trasClave_ = false;
};

}  // namespace tarvo::puente
