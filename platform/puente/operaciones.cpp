/*
 * Finds an operation by name, runs its handler and turns anything it throws into an Error. An
 * entry holds either a handler that gives a JSON document or one that gives finished text, and the
 * call methods convert when the caller wants the other form. The public calls share ejecutar,
 * which holds the exception handling. Nothing locks the map, so registration must not overlap with
 * calls from other threads.
 */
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

void RegistroOperaciones::registrar(std::string nombre, Manejador m, std::optional<std::size_t> aridad) {
  // Registering a name again replaces its earlier entry. The handler left empty is how the calls
  // later tell the two kinds apart.
  ops_[std::move(nombre)] = {std::move(m), {}, aridad};
}

void RegistroOperaciones::registrarTexto(std::string nombre, ManejadorTexto m, std::optional<std::size_t> aridad) {
  ops_[std::move(nombre)] = {{}, std::move(m), aridad};
}

// The map's transparent comparator lets find take the string_view without building a string.
bool RegistroOperaciones::contiene(std::string_view nombre) const { return ops_.find(nombre) != ops_.end(); }

std::optional<std::size_t> RegistroOperaciones::aridad(std::string_view nombre) const {
  auto it = ops_.find(nombre);
  return it == ops_.end() ? std::nullopt : it->second.aridad;
}

std::vector<std::string> RegistroOperaciones::nombres() const {
  std::vector<std::string> r;
  r.reserve(ops_.size());
  // The map iterates in key order, so the names come out sorted.
  for (const auto& [n, _] : ops_) r.push_back(n);
  return r;
}

// Does the lookup, then hands over to the overload below, which callers that already hold the
// entry use directly.
template <class T, class F>
Resultado<T> RegistroOperaciones::ejecutar(std::string_view nombre, F&& cuerpo) const {
  auto it = ops_.find(nombre);
  if (it == ops_.end()) return fallo(std::string(nombre) + " no disponible", TipoError::NoEncontrado);
  return ejecutar<T>(it->second, nombre, std::forward<F>(cuerpo));
}

// The order of the handlers matters: the JSON and argument exceptions also derive from
// std::exception, and placed after it they would lose their validation error.
template <class T, class F>
Resultado<T> RegistroOperaciones::ejecutar(const Entrada& e, std::string_view nombre, F&& cuerpo) const {
  try {
    return cuerpo(e);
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

// args is taken by value because handlers may move strings out of it. A text operation's answer is
// parsed back into a document.
Resultado<Json> RegistroOperaciones::llamar(std::string_view nombre, Json args) const {
  return ejecutar<Json>(nombre, [&](const Entrada& e) -> Resultado<Json> {
    if (e.json) return e.json(args);
    auto t = e.texto(args);
    if (!t) return std::unexpected(t.error());
    return Json::parse(*t);
  });
}

Resultado<std::string> RegistroOperaciones::comoTexto(const Entrada& e, Json& args) {
  if (e.texto) return e.texto(args);
  auto r = e.json(args);
  if (!r) return std::unexpected(r.error());
  // Replacing invalid UTF-8 matters here: a strict dump would throw, and ejecutar would blame the
  // arguments for a fault in the result.
  return r->dump(-1, ' ', false, Json::error_handler_t::replace);
}

Resultado<std::string> RegistroOperaciones::llamarTexto(std::string_view nombre, Json args) const {
  return ejecutar<std::string>(nombre, [&](const Entrada& e) { return comoTexto(e, args); });
}

std::optional<Resultado<std::string>> RegistroOperaciones::llamarTextoSiExiste(std::string_view nombre,
                                                                              Json args) const {
  auto it = ops_.find(nombre);
  // An empty optional means the name is unknown, which stays distinct from a NoEncontrado error
  // the operation itself returns.
  if (it == ops_.end()) return std::nullopt;
  return ejecutar<std::string>(it->second, nombre, [&](const Entrada& e) { return comoTexto(e, args); });
}

}  // namespace tarvo::puente
