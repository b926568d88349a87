#pragma once
// The named operations the page may call. Each takes positional JSON
// arguments. The leading ones an operation names at registration are
// required: missing or null, they are refused by name, as the call would
// otherwise overwrite a stored value with a blank. Any other missing or null
// argument is the parameter type's empty value, as when the page calls with
// fewer arguments than the operation has. An integer parameter takes only an
// integral number within its type's range. An argument of the wrong kind is
// refused naming its position (from 1), its name when it has one, and what
// it should be.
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

// Thrown by a record's reader: the field it names is of the wrong kind.
struct CampoInvalido : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The names of an operation's leading, required arguments, in order.
using Requeridos = std::vector<std::string>;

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

inline std::string etiqueta(std::size_t i, const Requeridos& nombres) {
  std::string s = "el argumento " + std::to_string(i + 1);
  if (i < nombres.size()) s += " (" + nombres[i] + ")";
  return s;
}

inline const Requeridos kSinNombres;

template <class T>
std::decay_t<T> argumento(Json& args, std::size_t i, const Requeridos& requeridos = kSinNombres) {
  using D = std::decay_t<T>;
  if (i >= args.size() || args[i].is_null()) {
    if (i < requeridos.size()) throw ArgumentoInvalido("falta " + etiqueta(i, requeridos));
    return D{};
  }
  Json& v = args[i];
  if constexpr (std::is_same_v<D, Json>) {
    return std::move(v);
  } else {
    try {
      return convertir<D>(v);
    } catch (const CampoInvalido& c) {
      throw ArgumentoInvalido(etiqueta(i, requeridos) + ": " + c.what());
    } catch (const Json::exception&) {
      throw ArgumentoInvalido(etiqueta(i, requeridos) + " debe ser " + tipoEsperado<D>());
    } catch (const ArgumentoInvalido&) {
      throw ArgumentoInvalido(etiqueta(i, requeridos) + " debe ser " + tipoEsperado<D>());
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
auto invocar(const std::function<R(A...)>& f, const Requeridos& requeridos, Json& args, std::index_sequence<I...>) {
  // A braced list converts left to right: the first bad argument is the one
  // named (a call's own arguments have no order).
  std::tuple<std::decay_t<A>...> valores{argumento<A>(args, I, requeridos)...};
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
auto adaptar(std::function<R(A...)> f, Requeridos requeridos) {
  using Salida = std::conditional_t<kEsTexto<R>, ManejadorTexto, Manejador>;
  return Salida([f = std::move(f), r = std::move(requeridos)](Json& args) {
    return invocar(f, r, args, std::index_sequence_for<A...>{});
  });
}

template <class R, class... A>
constexpr std::size_t aridad(const std::function<R(A...)>*) {
  return sizeof...(A);
}

}  // namespace detalle

class RegistroOperaciones {
 public:
  // Registers a callable whose parameters are read from the arguments by
  // position and whose result (a value, Resultado<T> or void) becomes JSON;
  // a TextoJson (or Resultado<TextoJson>) is the answer's text as it is.
  // `requeridos` names the leading arguments a call must give.
  template <class F>
  void agregar(std::string nombre, F fn, Requeridos requeridos = {}) {
    std::function f{std::move(fn)};
    const std::size_t n = detalle::aridad(&f);
    auto m = detalle::adaptar(std::move(f), std::move(requeridos));
    if constexpr (std::is_same_v<decltype(m), ManejadorTexto>) registrarTexto(std::move(nombre), std::move(m), n);
    else registrar(std::move(nombre), std::move(m), n);
  }

  // A free function whose first parameter is the context it is bound to
  // (the application); the rest are the operation's arguments.
  template <class C, class R, class... A>
  void agregar(std::string nombre, C& contexto, R (*fn)(C&, A...), Requeridos requeridos = {}) {
    agregar(
        std::move(nombre), [&contexto, fn](std::decay_t<A>... a) -> R { return fn(contexto, std::move(a)...); },
        std::move(requeridos));
  }

  // A handler that reads its own arguments; `aridad` is how many it takes
  // when known.
  void registrar(std::string nombre, Manejador m, std::optional<std::size_t> aridad = std::nullopt);
  void registrarTexto(std::string nombre, ManejadorTexto m, std::optional<std::size_t> aridad = std::nullopt);

  bool contiene(std::string_view nombre) const;
  std::vector<std::string> nombres() const;
  // How many arguments the operation takes; nullopt when unknown or there is
  // no such operation.
  std::optional<std::size_t> aridad(std::string_view nombre) const;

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
    std::optional<std::size_t> aridad;
  };
  template <class T, class F>
  Resultado<T> ejecutar(std::string_view nombre, F&& cuerpo) const;
  template <class T, class F>
  Resultado<T> ejecutar(const Entrada& e, std::string_view nombre, F&& cuerpo) const;
  static Resultado<std::string> comoTexto(const Entrada& e, Json& args);

  std::map<std::string, Entrada, std::less<>> ops_;
};

}  // namespace tarvo::puente
