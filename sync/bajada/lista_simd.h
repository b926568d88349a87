#pragma once
// The large answers at parsing speed: simdjson validates the whole text
// (JSON, UTF-8) in one pass and the records are filled from its values, with
// the rules of `decodificarListaSax`. simdjson is stricter than the document
// reader in a few corners (integers past 64 bits, a byte-order mark, a text
// cut by a NUL, very deep nesting): a text it refuses is read again by the
// SAX reader, whose verdict is the one the pull always had.
#include <simdjson.h>

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/bajada/lista_sax.h"
#include "sync/bajada/registros.h"

namespace tarvo::bajada {

namespace detalle_simd {

namespace dom = simdjson::dom;

template <class M>
bool ponerEscalar(M& m, dom::element v) {
  using simdjson::dom::element_type;
  switch (v.type()) {
    case element_type::NULL_VALUE:
      m = {};
      return true;
    case element_type::BOOL:
      if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, std::optional<bool>>) {
        m = v.get_bool().value_unsafe();
        return true;
      }
      return false;
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
      if constexpr (std::is_same_v<M, double> || std::is_same_v<M, std::optional<double>>) {
        m = v.get_double().value_unsafe();  // an integer is converted, as the document reader does
        return true;
      }
      return false;
    case element_type::STRING:
      if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::optional<std::string>>) {
        m = std::string(v.get_string().value_unsafe());
        return true;
      }
      return false;
    default:
      return false;  // an object or a list where a plain value goes
  }
}

// One member's value into the record; false when its type is not the member's.
template <class R, class Miembro>
bool poner(R& r, const Miembro& miembro, dom::element v) {
  return std::visit(
      [&](auto p) -> bool {
        auto& m = r.*p;
        using M = std::remove_reference_t<decltype(m)>;
        if constexpr (std::is_same_v<M, std::optional<std::vector<std::string>>>) {
          if (v.type() == dom::element_type::NULL_VALUE) {
            m.reset();
            return true;
          }
          dom::array a;
          if (v.get_array().get(a)) return false;
          auto& lista = m.emplace();
          lista.reserve(a.size());
          bool bien = true;
          for (dom::element e : a) {
            std::string_view s;
            if (e.get_string().get(s))
              bien = false;
            else
              lista.emplace_back(s);
          }
          return bien;
        } else {
          return ponerEscalar(m, v);
        }
      },
      miembro);
}

}  // namespace detalle_simd

template <class R, std::size_t N>
std::optional<std::vector<R>> decodificarListaRapida(CuerpoLeido cuerpo, const std::array<CampoSax<R>, N>& campos) {
  namespace dom = simdjson::dom;
  dom::parser parser;
  dom::element raiz;
  const bool enSitio = cuerpo.holgura >= simdjson::SIMDJSON_PADDING;
  if (parser.parse(cuerpo.texto.data(), cuerpo.texto.size(), !enSitio).get(raiz))
    return decodificarListaSax(cuerpo.texto, campos);

  dom::array lista;
  if (raiz.get_array().get(lista)) return std::nullopt;
  std::vector<R> r;
  r.reserve(lista.size());
  for (dom::element e : lista) {
    dom::object o;
    if (e.get_object().get(o)) return std::nullopt;
    R& registro = r.emplace_back();
    std::bitset<N> malos;  // as in the SAX reader: the last value of each member counts
    for (dom::key_value_pair kv : o) {
      for (std::size_t i = 0; i < N; ++i)
        if (campos[i].clave == kv.key) {
          malos.set(i, !detalle_simd::poner(registro, campos[i].miembro, kv.value));
          break;
        }
    }
    if (malos.any()) return std::nullopt;
  }
  return r;
}

}  // namespace tarvo::bajada
