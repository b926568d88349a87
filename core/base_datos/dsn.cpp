#include "core/base_datos/dsn.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/texto.h"

namespace tarvo::bd {

namespace {

constexpr std::string_view kPragmasMemoria = "_pragma=foreign_keys(1)&_pragma=busy_timeout(10000)";
constexpr std::string_view kPragmasArchivo =
    "_pragma=foreign_keys(1)&_pragma=journal_mode(WAL)&_pragma=synchronous(NORMAL)&_pragma=busy_timeout(10000)";

// "C:\..." or "C:/...": already absolute where such paths come from.
bool esRutaConUnidad(std::string_view p) {
  return p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
         (p[2] == '\\' || p[2] == '/');
}

// Lexical clean of a rooted path: no empty, "." or ".." segments.
std::string limpiarRaiz(std::string_view p) {
  std::vector<std::string_view> partes;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view s = p.substr(i, j - i);
    if (s == "..") {
      if (!partes.empty()) partes.pop_back();
    } else if (!s.empty() && s != ".") {
      partes.push_back(s);
    }
    i = j + 1;
  }
  std::string r;
  for (auto s : partes) {
    r += '/';
    r += s;
  }
  return r.empty() ? "/" : r;
}

// The path made absolute against the working folder; unchanged when that
// folder cannot be read.
std::string absoluta(std::string_view p) {
  if (esRutaConUnidad(p)) return std::string(p);
  if (p.starts_with('/')) return limpiarRaiz(p);
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return std::string(p);
  std::string r = cwd;
  r += '/';
  r += p;
  return limpiarRaiz(r);
}

// Percent-encoding of a URL path: letters, digits, "-_.~" and the reserved
// characters a path may carry stay; "?" and everything else (non-ASCII bytes
// included) become %XX.
std::string codificarRuta(std::string_view p) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(p.size());
  for (unsigned char c : p) {
    bool queda = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    switch (c) {
      case '-': case '_': case '.': case '~':
      case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=': case '@':
        queda = true;
        break;
      default:
        break;
    }
    if (queda) {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 0xF];
    }
  }
  return r;
}

}  // namespace

std::string buildSQLiteDSN(std::string_view ruta) {
  const std::string_view p = recortarEspacios(ruta);

  if (p.empty() || p == ":memory:" || p.starts_with("file::memory:")) {
    if (p.find('?') == std::string_view::npos) return "file::memory:?" + std::string(kPragmasMemoria);
    return std::string(p) + "&" + std::string(kPragmasMemoria);
  }

  if (p.starts_with("file:")) {
    return std::string(p) + (p.find('?') == std::string_view::npos ? "?" : "&") + std::string(kPragmasArchivo);
  }

  std::string abs = absoluta(p);
  for (char& c : abs)
    if (c == '\\') c = '/';
  if (!abs.starts_with('/')) abs.insert(abs.begin(), '/');
  return "file://" + codificarRuta(abs) + "?" + std::string(kPragmasArchivo);
}

}  // namespace tarvo::bd
