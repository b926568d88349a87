/*
 * Parses REST-style query parameters into a Consulta and runs it over JSON rows held in memory.
 * parametrosDeConsulta splits and decodes the raw query, interpretarConsulta turns the pairs into
 * conditions, order, limit and columns, and aplicar or aplicarTexto produces the answer. Both of
 * these rely on elegir, which filters with cumple, sorts, then cuts by offset and limit;
 * projection comes last, so a query can sort by a column it does not return. Operators, lists and
 * patterns are checked while parsing, and evaluar counts on that.
 */
#include "tools/nube_local/filtros.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <regex>

namespace tarvo::nube_local {

namespace {

const std::vector<std::string> kOperadores = {"eq",   "neq",   "gt",     "gte", "lt", "lte",
                                              "like", "ilike", "imatch", "in",  "is"};

// condicion refuses whatever is not listed, which lets evaluar treat its last remaining case as
// lte. A new operator needs an entry here and a branch there.
bool esOperador(const std::string& op) {
  return std::find(kOperadores.begin(), kOperadores.end(), op) != kOperadores.end();
}

// Splits at commas outside parentheses and double quotes; a backslash
// inside quotes keeps the next character as it is.
std::vector<std::string> partir(const std::string& s) {
  // "a.eq.1,b.in.(2,3)" gives two parts, since the second comma sits at level 1. Empty text gives
  // one empty part, not none.
  std::vector<std::string> partes;
  std::string actual;
  int nivel = 0;
  bool comillas = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (comillas && c == '\\' && i + 1 < s.size()) {
      // Both characters stay, so an escaped quote does not end the quoted stretch; sinComillas
      // drops the backslash later.
      actual.push_back(c);
      actual.push_back(s[++i]);
      continue;
    }
    if (c == '"') comillas = !comillas;
    if (!comillas && c == '(') ++nivel;
    if (!comillas && c == ')') --nivel;
    if (c == ',' && nivel == 0 && !comillas) {
      partes.push_back(actual);
      actual.clear();
    } else {
      actual.push_back(c);
    }
  }
  partes.push_back(actual);
  return partes;
}

// A quoted member loses its quotes and its backslash escapes.
std::string sinComillas(const std::string& s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return s;
  std::string r;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    // The bound stops a backslash just before the closing quote from escaping that quote; it is
    // then kept as a plain character.
    if (s[i] == '\\' && i + 2 < s.size()) ++i;
    r.push_back(s[i]);
  }
  return r;
}

// UTF-8 as code points, so a pattern's class such as [eé] takes one letter;
// a byte that starts no sequence stands for itself.
std::wstring anchas(const std::string& s) {
  std::wstring r;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length of the sequence; 0 marks a byte that cannot start one.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      r.push_back(static_cast<wchar_t>(c));
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For é, C3 A9, 0xC3 leaves 3, and 3 * 64 + 0x29 is 0xE9.
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r.push_back(static_cast<wchar_t>(cp));
    i += n;
  }
  return r;
}

// Lower case for ASCII and the Latin-1 capitals, enough for the names the
// terminal searches.
std::wstring minusculas(std::wstring s) {
  // Capitals lie 0x20 below their small letters, as É 0xC9 and é 0xE9. 0xD7 is the multiplication
  // sign, not a letter, so it is left out.
  for (auto& c : s)
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  return s;
}

// "op.valor" into a condition on `columna`.
bool condicion(const std::string& columna, const std::string& expr, Condicion& c) {
  // Only the first dot separates, so "gte.1.5" keeps 1.5 whole as the value.
  auto punto = expr.find('.');
  if (punto == std::string::npos) return false;
  c.columna = columna;
  c.operador = expr.substr(0, punto);
  c.valor = expr.substr(punto + 1);
  if (!esOperador(c.operador)) return false;
  if (c.operador == "in" && (c.valor.size() < 2 || c.valor.front() != '(' || c.valor.back() != ')')) return false;
  if (c.operador == "imatch") {
    try {
      // Compiled only to see whether it throws: a bad pattern becomes a parse error here instead
      // of an exception in evaluar.
      std::wregex(anchas(c.valor), std::regex::ECMAScript | std::regex::icase);
    } catch (const std::regex_error&) {
      return false;
    }
  }
  return true;
}

std::optional<double> numero(const std::string& s) {
  double v = 0;
  // The whole text must be a number; "12a" gives nothing, and comparar then falls back to text.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string texto(const Json& v) {
  // dump() would put quotes around a string, and it would then match no plain filter value.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}

template <class S>
bool comodin(const S& patron, const S& s, std::size_t i = 0, std::size_t j = 0) {
  while (i < patron.size()) {
    if (patron[i] == '*' || patron[i] == '%') {
      // The wildcard tries each length from none to the rest of the text. For "a*c" on "abc", it
      // fails with nothing taken, then takes "b" and c matches.
      for (std::size_t k = j; k <= s.size(); ++k)
        if (comodin(patron, s, i + 1, k)) return true;
      return false;
    }
    if (j >= s.size() || patron[i] != s[j]) return false;
    ++i;
    ++j;
  }
  // The pattern must cover the whole text, so "ab" does not match "abc".
  return j == s.size();
}

// -1, 0, 1; numbers compare as numbers, everything else as text.
int comparar(const Json& v, const std::string& valor) {
  // Against "9", the number 10 is greater here, while as text "10" would sort before it.
  if (v.is_number()) {
    if (auto n = numero(valor)) {
      double a = v.get<double>();
      return a < *n ? -1 : (a > *n ? 1 : 0);
    }
  }
  std::string a = texto(v);
  return a < valor ? -1 : (a > valor ? 1 : 0);
}

// Microseconds since the epoch of "YYYY-MM-DD[T ]hh:mm:ss[.f][Z|±hh:mm|±hhmm]"
// (UTC without an offset), or nothing.
std::optional<long long> instante(const std::string& s) {
  // Reads exactly n digits at i, and fails at the end of the text or on any other character.
  auto dig = [&](std::size_t i, std::size_t n, int& v) {
    if (i + n > s.size()) return false;
    v = 0;
    for (std::size_t k = i; k < i + n; ++k) {
      if (s[k] < '0' || s[k] > '9') return false;
      v = v * 10 + (s[k] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, se;
  // The length test comes first because the fixed positions after it are read without further
  // checks, and each dig must fill its variable before the range tests use it.
  if (s.size() < 19 || !dig(0, 4, y) || s[4] != '-' || !dig(5, 2, mo) || s[7] != '-' || !dig(8, 2, d) ||
      (s[10] != 'T' && s[10] != ' ') || !dig(11, 2, h) || s[13] != ':' || !dig(14, 2, mi) || s[16] != ':' ||
      !dig(17, 2, se) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60)
    return std::nullopt;
  std::size_t i = 19;
  long long micros = 0;
  if (i < s.size() && s[i] == '.') {
    // Digits past the sixth are read but dropped, and shorter fractions are padded: .5 becomes
    // 500000 microseconds.
    int cifras = 0;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++cifras)
      if (cifras < 6) micros = micros * 10 + (s[i] - '0');
    if (cifras == 0) return std::nullopt;
    for (; cifras < 6; ++cifras) micros *= 10;
  }
  long long offset = 0;
  if (i < s.size()) {
    if (s[i] == 'Z' && i + 1 == s.size()) {
      ++i;
    } else if (s[i] == '+' || s[i] == '-') {
      int oh, om;
      // The minutes start at i + 4 after a colon and at i + 3 without one, and the stamp must end
      // right after them.
      bool dosPuntos = i + 3 < s.size() && s[i + 3] == ':';
      if (!dig(i + 1, 2, oh) || !dig(i + (dosPuntos ? 4 : 3), 2, om) || i + (dosPuntos ? 6 : 5) != s.size())
        return std::nullopt;
      // The offset is subtracted at the end: 10:00-03:00 has -10800 seconds and so becomes 13:00
      // UTC.
      offset = (s[i] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
      i = s.size();
    } else {
      return std::nullopt;
    }
  }
  // Days from the civil date (proleptic Gregorian).
  y -= mo <= 2;
  // Years are counted from March, so January and February belong to the year before. That makes
  // 0000-01 year -1, and the division has to round down: (-1 - 399) / 400 is -1.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Days since 1 March. March counts as month 0, and April, month 1, gives (153 + 2) / 5 = 31 days
  // before it.
  const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Shifts day 0 to 1970-01-01: that date gives era 4 and doe 135080, and 584388 + 135080 - 719468
  // is 0.
  const long long dias = era * 146097 + doe - 719468;
  return ((dias * 86400 + h * 3600LL + mi * 60LL + se) - offset) * 1000000 + micros;
}

bool evaluar(const Json& fila, const Condicion& c) {
  const Json* v = nullptr;
  if (fila.is_object()) {
    auto it = fila.find(c.columna);
    if (it != fila.end()) v = &*it;
  }
  // This is the one operator that can accept a missing column, which counts as null.
  if (c.operador == "is") {
    if (c.valor == "null") return !v || v->is_null();
    if (!v || !v->is_boolean()) return false;
    return v->get<bool>() == (c.valor == "true");
  }
  // As in SQL, a null satisfies no comparison, so even neq fails on it.
  if (!v || v->is_null()) return false;
  if (c.operador == "in") {
    // Cutting off both ends is sound because condicion has required the parentheses.
    for (const auto& e : partir(c.valor.substr(1, c.valor.size() - 2)))
      if (comparar(*v, sinComillas(e)) == 0) return true;
    return false;
  }
  if (c.operador == "like") return comodin(c.valor, texto(*v));
  if (c.operador == "ilike") return comodin(minusculas(anchas(c.valor)), minusculas(anchas(texto(*v))));
  if (c.operador == "imatch") {
    // A search, not a full match: the pattern may occur anywhere in the text unless it is
    // anchored.
    const std::wregex patron(anchas(c.valor), std::regex::ECMAScript | std::regex::icase);
    return std::regex_search(anchas(texto(*v)), patron);
  }
  // eq and neq keep this result, so 10:00-03:00 and 13:00Z on the same day are not eq, though gte
  // and lte both hold. If either side is not a stamp, the order stays that of the text.
  int r = comparar(*v, c.valor);
  // Two stamps compare as instants, whatever offset each is written with.
  if (c.operador != "eq" && c.operador != "neq" && v->is_string()) {
    auto a = instante(v->get<std::string>());
    auto b = instante(c.valor);
    if (a && b) r = *a < *b ? -1 : (*a > *b ? 1 : 0);
  }
  if (c.operador == "eq") return r == 0;
  if (c.operador == "neq") return r != 0;
  if (c.operador == "gt") return r > 0;
  if (c.operador == "gte") return r >= 0;
  if (c.operador == "lt") return r < 0;
  return r <= 0;  // lte
}

std::optional<std::size_t> entero(const std::string& s) {
  // Parsing into an unsigned type refuses "-1", and text left after the digits fails too.
  std::size_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string decodificar(std::string_view s) {
  auto valor = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A plus sign means a space in a query; a literal plus has to arrive as %2B. "%2C" gives 2 *
    // 16 + 12 = 44, a comma, and a percent sign without two hex digits stays as it is.
    if (s[i] == '+') {
      r.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && valor(s[i + 1]) >= 0 && valor(s[i + 2]) >= 0) {
      r.push_back(static_cast<char>(valor(s[i + 1]) * 16 + valor(s[i + 2])));
      i += 2;
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

}  // namespace

Parametros parametrosDeConsulta(std::string_view consulta) {
  Parametros r;
  while (!consulta.empty()) {
    auto amp = consulta.find('&');
    std::string_view par = consulta.substr(0, amp);
    consulta = amp == std::string_view::npos ? std::string_view{} : consulta.substr(amp + 1);
    if (par.empty()) continue;
    auto igual = par.find('=');
    // Decoding comes after the split, so an encoded & or = inside a value does not cut it. A name
    // without an equals sign gets an empty value.
    r.emplace_back(decodificar(par.substr(0, igual)),
                   igual == std::string_view::npos ? std::string() : decodificar(par.substr(igual + 1)));
  }
  return r;
}

std::optional<Consulta> interpretarConsulta(const Parametros& params, std::string& error) {
  Consulta c;
  for (const auto& [clave, valor] : params) {
    if (clave == "on_conflict" || clave == "columns") continue;
    if (clave == "select") {
      for (auto& col : partir(valor))
        if (!col.empty() && col != "*") c.columnas.push_back(col);
    } else if (clave == "order") {
      for (auto& parte : partir(valor)) {
        Orden o;
        auto punto = parte.find('.');
        o.columna = parte.substr(0, punto);
        // Only the direction is read: "nombre.desc.nullslast" sorts descending and the rest is
        // ignored.
        o.descendente = punto != std::string::npos && parte.find("desc", punto) != std::string::npos;
        c.orden.push_back(o);
      }
    } else if (clave == "limit" || clave == "offset") {
      auto n = entero(valor);
      if (!n) {
        error = "\"" + clave + "\" no es un número: " + valor;
        return std::nullopt;
      }
      (clave == "limit" ? c.limite : c.desde) = *n;
    } else if (clave == "or") {
      if (valor.size() < 2 || valor.front() != '(' || valor.back() != ')') {
        error = "\"or\" mal formado: " + valor;
        return std::nullopt;
      }
      std::vector<Condicion> grupo;
      // or=() is refused, because its single empty part has no dot; so a stored group holds at
      // least one condition.
      for (auto& parte : partir(valor.substr(1, valor.size() - 2))) {
        auto punto = parte.find('.');
        Condicion cond;
        if (punto == std::string::npos || !condicion(parte.substr(0, punto), parte.substr(punto + 1), cond)) {
          error = "\"or\" mal formado: " + parte;
          return std::nullopt;
        }
        // Inside or=(...) a value in double quotes may hold , ( ) and the
        // like; it loses its quotes and escapes here.
        if (cond.operador != "in") {
          // A list for "in" skips this block and keeps its quotes, since evaluar still has to
          // split it at the commas outside them. A nested and(a.eq.1,b.eq.2) fails below: its
          // value reads as 1,b.eq.2) and holds a bare parenthesis.
          const bool entreComillas = cond.valor.size() >= 2 && cond.valor.front() == '"' && cond.valor.back() == '"';
          // Unquoted, a parenthesis belongs to the list's syntax.
          if (!entreComillas && cond.valor.find_first_of("()") != std::string::npos) {
            error = "\"or\" mal formado: " + parte;
            return std::nullopt;
          }
          cond.valor = sinComillas(cond.valor);
          // The first check compiled the pattern with its quotes and escapes still on, so the bare
          // one is compiled again before any row uses it.
          if (cond.operador == "imatch" && !condicion(cond.columna, "imatch." + cond.valor, cond)) {
            error = "\"or\" mal formado: " + parte;
            return std::nullopt;
          }
        }
        grupo.push_back(cond);
      }
      c.o.push_back(std::move(grupo));
    } else {
      Condicion cond;
      if (!condicion(clave, valor, cond)) {
        error = "filtro no reconocido: " + clave + "=" + valor;
        return std::nullopt;
      }
      // A column may appear more than once and all its conditions apply, so a gte and an lt
      // together make a range.
      c.y.push_back(cond);
    }
  }
  return c;
}

bool cumple(const Json& fila, const Consulta& c) {
  for (const auto& cond : c.y)
    if (!evaluar(fila, cond)) return false;
  for (const auto& grupo : c.o)
    if (std::none_of(grupo.begin(), grupo.end(), [&](const Condicion& cond) { return evaluar(fila, cond); }))
      return false;
  return true;
}

Json proyectar(const Json& fila, const std::vector<std::string>& columnas) {
  if (columnas.empty()) return fila;
  Json r = Json::object();
  for (const auto& col : columnas) {
    auto it = fila.find(col);
    // A column the row lacks is returned as null, so the answer still has the key.
    r[col] = it == fila.end() ? Json(nullptr) : *it;
  }
  return r;
}

namespace {

// The chosen rows in their order, after the offset and the limit.
std::vector<const Json*> elegir(const std::vector<Json>& filas, const Consulta& c) {
  // These point into filas, which must stay alive and unchanged while they are in use.
  std::vector<const Json*> elegidas;
  for (const auto& f : filas)
    if (cumple(f, c)) elegidas.push_back(&f);
  if (!c.orden.empty()) {
    // Stable, so rows equal in all the order columns keep the order they had in filas.
    std::stable_sort(elegidas.begin(), elegidas.end(), [&](const Json* a, const Json* b) {
      static const Json nulo(nullptr);
      // Looked up in place: copying each value made a big sort slow.
      auto de = [](const Json* f, const std::string& col) -> const Json& {
        if (!f->is_object()) return nulo;
        auto it = f->find(col);
        return it == f->end() ? nulo : *it;
      };
      for (const auto& o : c.orden) {
        const Json& va = de(a, o.columna);
        const Json& vb = de(b, o.columna);
        // Skipping equal values keeps the comparison strict: below, !menor can then only mean
        // greater, as the sort requires. In the library's ordering null comes before other types,
        // so missing values sort first, or last when descending.
        if (va == vb) continue;
        bool menor = va < vb;
        return o.descendente ? !menor : menor;
      }
      return false;
    });
  }
  // An offset past the end is clamped and leaves no rows. The limit counts from the offset: of 10
  // rows, offset 4 and limit 3 give the fifth to the seventh.
  std::size_t desde = std::min(c.desde.value_or(0), elegidas.size());
  elegidas.erase(elegidas.begin(), elegidas.begin() + static_cast<std::ptrdiff_t>(desde));
  if (c.limite && elegidas.size() > *c.limite) elegidas.resize(*c.limite);
  return elegidas;
}

}  // namespace

Json aplicar(const std::vector<Json>& filas, const Consulta& c) {
  Json r = Json::array();
  for (const Json* f : elegir(filas, c)) r.push_back(proyectar(*f, c.columnas));
  return r;
}

std::string aplicarTexto(const std::vector<Json>& filas, const Consulta& c) {
  std::string r = "[";
  for (const Json* f : elegir(filas, c)) {
    // Anything beyond the opening bracket means a row is already written, so a comma is due; with
    // no rows the result is [].
    if (r.size() > 1) r.push_back(',');
    // Rows are written as they are, copied only to project named columns.
    r += c.columnas.empty() ? f->dump() : proyectar(*f, c.columnas).dump();
  }
  r.push_back(']');
  return r;
}

}  // namespace tarvo::nube_local
