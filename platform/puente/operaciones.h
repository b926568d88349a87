#pragma once
// The named operations the page may call. Each takes positional JSON
// arguments; a missing or null argument is the parameter type's empty value,
// as when the page calls with fewer arguments than the operation has. An
// integer parameter takes only an integral number within its type's range.
// An argument of the wrong kind is refused naming its position (from 1) and
// what it should be.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/resultado.h"

namespace tarvo::puente {

using Json = nlohmann::json;
// The arguments are the handler's to take apart (moved out, not copied).
using Manejador = std::function<Resultado<Json>(Json& args)>;

// An answer already written as JSON text (a large one, written row by row
// instead of built as a document first).
struct TextoJson {
  std::string texto;
};
using ManejadorTexto = std::function<Resultado<std::string>(Json& args)>;

// An argument of the wrong kind or out of its type's range.
struct ArgumentoInvalido : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

namespace detalle {

template <class T>
struct EsResultado : std::false_type {};
template <class T>
struct EsResultado<Resultado<T>> : std::true_type {
  using Valor = T;
};

// A plain cast of 1e19 or 1.5 to an integer is undefined or silently wrong.
template <class D>
D entero(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (std::in_range<D>(u)) return static_cast<D>(u);
  } else if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (std::in_range<D>(n)) return static_cast<D>(n);
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::trunc(d) == d && d >= -0x1p63 && d < 0x1p63) {
      const auto n = static_cast<std::int64_t>(d);
      if (std::in_range<D>(n)) return static_cast<D>(n);
    } else if (std::trunc(d) == d && d >= 0 && d < 0x1p64) {
      const auto u = static_cast<std::uint64_t>(d);
      if (std::in_range<D>(u)) return static_cast<D>(u);
    }
  }
  throw ArgumentoInvalido("entero inválido");
}

template <class T>
struct EsLista : std::false_type {};
template <class T, class A>
struct EsLista<std::vector<T, A>> : std::true_type {};

template <class D>
constexpr const char* tipoEsperado() {
  if constexpr (std::is_same_v<D, std::string>) return "un texto";
  else if constexpr (std::is_same_v<D, bool>) return "verdadero o falso";
  else if constexpr (std::is_integral_v<D>) return "un número entero";
  else if constexpr (std::is_floating_point_v<D>) return "un número";
  else if constexpr (EsLista<D>::value) return "una lista válida";
  else return "un objeto válido";
}

template <class D>
D convertir(Json& v) {
  if constexpr (std::is_same_v<D, std::string>) {
    if (!v.is_string()) throw ArgumentoInvalido("se esperaba un texto");
    return std::move(v.template get_ref<std::string&>());
  } else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool>) {
    return entero<D>(v);
  } else {
    return v.template get<D>();
  }
}

template <class T>
std::decay_t<T> argumento(Json& args, std::size_t i) {
  using D = std::decay_t<T>;
  if (i >= args.size() || args[i].is_null()) return D{};
  Json& v = args[i];
  if constexpr (std::is_same_v<D, Json>) {
    return std::move(v);
  } else {
    // A record's own reader names its field (it throws something else).
    try {
      return convertir<D>(v);
    } catch (const Json::exception&) {
      throw ArgumentoInvalido("el argumento " + std::to_string(i + 1) + " debe ser " + tipoEsperado<D>());
    } catch (const ArgumentoInvalido&) {
      throw ArgumentoInvalido("el argumento " + std::to_string(i + 1) + " debe ser " + tipoEsperado<D>());
    }
  }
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

inline Resultado<std::string> aTexto(TextoJson&& r) { return std::move(r.texto); }
inline Resultado<std::string> aTexto(Resultado<TextoJson>&& r) {
  if (!r) return std::unexpected(r.error());
  return std::move(r->texto);
}

template <class R>
constexpr bool kEsTexto = std::is_same_v<std::decay_t<R>, TextoJson> || std::is_same_v<std::decay_t<R>, Resultado<TextoJson>>;

template <class R, class... A, std::size_t... I>
auto invocar(const std::function<R(A...)>& f, Json& args, std::index_sequence<I...>) {
  // A braced list converts left to right: the first bad argument is the one
  // named (a call's own arguments have no order).
  std::tuple<std::decay_t<A>...> valores{argumento<A>(args, I)...};
  if constexpr (kEsTexto<R>) {
    return aTexto(f(std::forward<A>(std::get<I>(valores))...));
  } else if constexpr (std::is_void_v<R>) {
    f(std::forward<A>(std::get<I>(valores))...);
    return Resultado<Json>(Json(nullptr));
  } else {
    return aJson(f(std::forward<A>(std::get<I>(valores))...));
  }
}

template <class R, class... A>
auto adaptar(std::function<R(A...)> f) {
  using Salida = std::conditional_t<kEsTexto<R>, ManejadorTexto, Manejador>;
  return Salida([f = std::move(f)](Json& args) { return invocar(f, args, std::index_sequence_for<A...>{}); });
}

}  // namespace detalle

class RegistroOperaciones {
 public:
  // Registers a callable whose parameters are read from the arguments by
  // position and whose result (a value, Resultado<T> or void) becomes JSON;
  // a TextoJson (or Resultado<TextoJson>) is the answer's text as it is.
  template <class F>
  void agregar(std::string nombre, F fn) {
    auto m = detalle::adaptar(std::function{std::move(fn)});
    if constexpr (std::is_same_v<decltype(m), ManejadorTexto>) registrarTexto(std::move(nombre), std::move(m));
    else registrar(std::move(nombre), std::move(m));
  }

  // A free function whose first parameter is the context it is bound to
  // (the application); the rest are the operation's arguments.
  template <class C, class R, class... A>
  void agregar(std::string nombre, C& contexto, R (*fn)(C&, A...)) {
    agregar(std::move(nombre), [&contexto, fn](std::decay_t<A>... a) -> R { return fn(contexto, std::move(a)...); });
  }

  void registrar(std::string nombre, Manejador m);
  void registrarTexto(std::string nombre, ManejadorTexto m);

  bool contiene(std::string_view nombre) const;
  std::vector<std::string> nombres() const;

  // Runs the operation; an exception it throws becomes an error text, so
  // none crosses into the bridge.
  Resultado<Json> llamar(std::string_view nombre, Json args) const;
  // The same, as the text the bridge sends.
  Resultado<std::string> llamarTexto(std::string_view nombre, Json args) const;
  // The same with one lookup: nullopt when there is no such operation.
  std::optional<Resultado<std::string>> llamarTextoSiExiste(std::string_view nombre, Json args) const;

 private:
  // One of the two is set.
  struct Entrada {
    Manejador json;
    ManejadorTexto texto;
  };
  template <class T, class F>
  Resultado<T> ejecutar(std::string_view nombre, F&& cuerpo) const;
  template <class T, class F>
  Resultado<T> ejecutar(const Entrada& e, std::string_view nombre, F&& cuerpo) const;
  static Resultado<std::string> comoTexto(const Entrada& e, Json& args);

  std::map<std::string, Entrada, std::less<>> ops_;
};

}  // namespace tarvo::puente
