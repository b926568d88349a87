#pragma once
// A large answer decoded straight into its records as the parser reads it,
// with the rules of the document readers: a JSON list of objects; a known
// member of another JSON type spoils the whole answer; unknown members are
// skipped; a missing or null member is the record's empty value; a member
// given twice counts as its last value (as in a parsed document).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvo::sync::bajada {

template <class R>
struct CampoSax {
  using Miembro = std::variant<std::string R::*, std::optional<std::string> R::*, double R::*,
                               std::optional<double> R::*, bool R::*, std::optional<bool> R::*,
                               std::optional<std::vector<std::string>> R::*>;
  std::string_view clave;
  Miembro miembro;
};

namespace detalle_sax {

using Json = nlohmann::json;

template <class R, std::size_t N>
class LectorLista final : public nlohmann::json_sax<Json> {
 public:
  LectorLista(const std::array<CampoSax<R>, N>& campos, std::vector<R>& salida) : campos_(campos), salida_(salida) {}

  bool null() override {
    return escalar([](auto& m) {
      m = {};
      return true;
    });
  }
  bool boolean(bool v) override { return escalar([v](auto& m) { return asignar<bool>(m, v); }); }
  bool number_integer(number_integer_t v) override { return numero(static_cast<double>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return numero(static_cast<double>(v)); }
  bool number_float(number_float_t v, const string_t&) override { return numero(v); }
  bool string(string_t& v) override {
    if (saltar_ > 0) return true;
    if (nivel_ == kEnLista) {
      if (lista_) lista_->push_back(std::move(v));
      return true;
    }
    return escalar([&v](auto& m) { return asignar<std::string>(m, std::move(v)); });
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (saltar_ > 0) return ++saltar_, true;
    if (nivel_ == kFuera) return false;
    if (nivel_ == kEnRespuesta) {
      salida_.emplace_back();
      malos_.reset();
      nivel_ = kEnRegistro;
      return true;
    }
    return saltarValor();
  }
  bool end_object() override {
    if (saltar_ > 0) return --saltar_, true;
    nivel_ = kEnRespuesta;
    return malos_.none();
  }
  bool key(string_t& k) override {
    if (saltar_ > 0) return true;
    campo_ = -1;
    for (std::size_t i = 0; i < N; ++i)
      if (campos_[i].clave == k) {
        campo_ = static_cast<int>(i);
        break;
      }
    return true;
  }
  bool start_array(std::size_t) override {
    if (saltar_ > 0) return ++saltar_, true;
    if (nivel_ == kFuera) {
      nivel_ = kEnRespuesta;
      return true;
    }
    if (nivel_ == kEnRespuesta) return false;
    if (nivel_ == kEnRegistro && campo_ >= 0) {
      if (auto* p = std::get_if<std::optional<std::vector<std::string>> R::*>(&campos_[campo_].miembro)) {
        lista_ = &(salida_.back().*(*p)).emplace();
        malos_.reset(campo_);
        nivel_ = kEnLista;
        return true;
      }
    }
    return saltarValor();
  }
  bool end_array() override {
    if (saltar_ > 0) return --saltar_, true;
    if (nivel_ == kEnLista) {
      nivel_ = kEnRegistro;
      lista_ = nullptr;
    } else {
      nivel_ = kFuera;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum Nivel { kFuera, kEnRespuesta, kEnRegistro, kEnLista };

  template <class T, class M, class V>
  static bool asignar(M& m, V&& v) {
    if constexpr (std::is_same_v<M, T> || std::is_same_v<M, std::optional<T>>) {
      m = std::forward<V>(v);
      return true;
    } else {
      return false;
    }
  }

  bool numero(double v) {
    return escalar([v](auto& m) { return asignar<double>(m, v); });
  }

  // A scalar: the top of the answer and its elements must be containers; a
  // list member's element must be a text; a member takes it when the type is
  // its own (`poner` says so), and is spoilt otherwise.
  template <class F>
  bool escalar(F poner) {
    if (saltar_ > 0) return true;
    if (nivel_ == kFuera || nivel_ == kEnRespuesta) return false;
    if (nivel_ == kEnLista) {
      malos_.set(campo_);
      return true;
    }
    if (campo_ < 0) return true;
    const bool bien = std::visit([&](auto p) { return poner(salida_.back().*p); }, campos_[campo_].miembro);
    malos_.set(campo_, !bien);
    return true;
  }

  // An object or list where a known member wanted something else, or an
  // unknown member's: read past it.
  bool saltarValor() {
    if (nivel_ == kEnLista || campo_ >= 0) malos_.set(campo_);
    saltar_ = 1;
    return true;
  }

  const std::array<CampoSax<R>, N>& campos_;
  std::vector<R>& salida_;
  Nivel nivel_ = kFuera;
  int saltar_ = 0;  // depth inside a value being read past
  int campo_ = -1;  // the member being read; -1: unknown
  std::vector<std::string>* lista_ = nullptr;
  std::bitset<N> malos_;  // members whose last value had the wrong type
};

}  // namespace detalle_sax

// The records of a whole answer, or nothing when it does not decode (not
// JSON, not UTF-8, not a list of objects, a known member of the wrong type).
template <class R, std::size_t N>
std::optional<std::vector<R>> decodificarListaSax(std::string_view cuerpo, const std::array<CampoSax<R>, N>& campos) {
  // Every record opens with "{": their count bounds the records, so the
  // vector is made once instead of grown (and its pages touched) by doubling.
  // Braces inside texts could inflate it: never more than one record per 32
  // bytes of answer (past that, the vector grows as usual).
  std::vector<R> r;
  r.reserve(std::min(static_cast<std::size_t>(std::count(cuerpo.begin(), cuerpo.end(), '{')), cuerpo.size() / 32));
  detalle_sax::LectorLista<R, N> lector(campos, r);
  if (!nlohmann::json::sax_parse(cuerpo.begin(), cuerpo.end(), &lector)) return std::nullopt;
  return r;
}

}  // namespace tarvo::sync::bajada
