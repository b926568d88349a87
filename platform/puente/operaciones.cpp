#include "platform/puente/operaciones.h"

#include <exception>

namespace tarvo::puente {

namespace {

std::unexpected<Error> argumentosInvalidos(std::string_view nombre, std::string_view detalle = {}) {
  std::string texto = "argumentos inválidos para " + std::string(nombre);
  if (!detalle.empty()) texto += ": " + std::string(detalle);
  return fallo(std::move(texto), TipoError::Validacion);
}

}  // namespace

void RegistroOperaciones::registrar(std::string nombre, Manejador m) { ops_[std::move(nombre)] = std::move(m); }

bool RegistroOperaciones::contiene(std::string_view nombre) const { return ops_.find(nombre) != ops_.end(); }

std::vector<std::string> RegistroOperaciones::nombres() const {
  std::vector<std::string> r;
  r.reserve(ops_.size());
  for (const auto& [n, _] : ops_) r.push_back(n);
  return r;
}

Resultado<Json> RegistroOperaciones::llamar(std::string_view nombre, Json args) const {
  auto it = ops_.find(nombre);
  if (it == ops_.end()) return fallo(std::string(nombre) + " no disponible", TipoError::NoEncontrado);
  try {
    return it->second(args);
  } catch (const Json::exception&) {
    return argumentosInvalidos(nombre);
  } catch (const ArgumentoInvalido& e) {
    return argumentosInvalidos(nombre, e.what());
  } catch (const std::exception& e) {
    return fallo(std::string(nombre) + ": " + e.what());
  } catch (...) {
    return fallo(std::string(nombre) + ": error interno");
  }
}

}  // namespace tarvo::puente
