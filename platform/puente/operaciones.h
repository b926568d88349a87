#pragma once
// The named operations the page may call. Each takes positional JSON
// arguments; a missing or null argument is the parameter type's empty value,
// as when the page calls with fewer arguments than the operation has.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/resultado.h"

namespace tarvo::puente {

using Json = nlohmann::json;
using Manejador = std::function<Resultado<Json>(const Json& args)>;

namespace detalle {

template <class T>
struct EsResultado : std::false_type {};
template <class T>
struct EsResultado<Resultado<T>> : std::true_type {
  using Valor = T;
};

template <class T>
std::decay_t<T> argumento(const Json& args, std::size_t i) {
  using D = std::decay_t<T>;
  if (i >= args.size() || args[i].is_null()) return D{};
  return args[i].template get<D>();
}

template <class R>
Resultado<Json> aJson(R&& r) {
  using D = std::decay_t<R>;
  if constexpr (EsResultado<D>::value) {
    if (!r) return std::unexpected(r.error());
    if constexpr (std::is_void_v<typename EsResultado<D>::Valor>) {
      return Json(nullptr);
    } else {
      return Json(std::move(*r));
    }
  } else {
    return Json(std::forward<R>(r));
  }
}

template <class R, class... A, std::size_t... I>
Resultado<Json> invocar(const std::function<R(A...)>& f, const Json& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    f(argumento<A>(args, I)...);
    return Json(nullptr);
  } else {
    return aJson(f(argumento<A>(args, I)...));
  }
}

template <class R, class... A>
Manejador adaptar(std::function<R(A...)> f) {
  return [f = std::move(f)](const Json& args) -> Resultado<Json> {
    return invocar(f, args, std::index_sequence_for<A...>{});
  };
}

}  // namespace detalle

class RegistroOperaciones {
 public:
  // Registers a callable whose parameters are read from the arguments by
  // position and whose result (a value, Resultado<T> or void) becomes JSON.
  template <class F>
  void agregar(std::string nombre, F fn) {
    registrar(std::move(nombre), detalle::adaptar(std::function{std::move(fn)}));
  }

  // A free function whose first parameter is the context it is bound to
  // (the application); the rest are the operation's arguments.
  template <class C, class R, class... A>
  void agregar(std::string nombre, C& contexto, R (*fn)(C&, A...)) {
    agregar(std::move(nombre), [&contexto, fn](std::decay_t<A>... a) -> R { return fn(contexto, std::move(a)...); });
  }

  void registrar(std::string nombre, Manejador m);

  bool contiene(std::string_view nombre) const;
  std::vector<std::string> nombres() const;

  // Runs the operation; an exception it throws becomes an error text, so
  // none crosses into the bridge.
  Resultado<Json> llamar(std::string_view nombre, const Json& args) const;

 private:
  std::map<std::string, Manejador, std::less<>> ops_;
};

}  // namespace tarvo::puente
