/*
 * Takes the place of a spooler by writing documents to a folder, with failures planned through the
 * environment. A print call asks fallaAhora at each step whether a rule makes it fail, and only
 * after the last step hands its parts to guardar, which numbers and writes them. Drawn documents
 * come back to the same guardar and the same counters through the device that abrirDispositivo
 * returns.
 */
#include "platform/impresion/cola_captura.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/impresion/dispositivo_captura.h"
#include "platform/impresion/lista_impresoras.h"
#include "platform/registro.h"

namespace tarvo::impresion {

namespace {

// What the CUPS backend says of a destination it does not know.
constexpr const char* kNoExiste = "la impresora no existe";
constexpr const char* kSimulado = "fallo simulado";

struct NombrePaso {
  std::string_view nombre;
  PasoCaptura paso;
};
constexpr NombrePaso kPasos[] = {
    {"open", PasoCaptura::Abrir},
    {"startdoc", PasoCaptura::IniciarDocumento},
    {"write", PasoCaptura::Escribir},
    {"gdi-open", PasoCaptura::GdiAbrir},
    {"gdi-startdoc", PasoCaptura::GdiIniciarDocumento},
    {"gdi-enddoc", PasoCaptura::GdiTerminarDocumento},
    {"timeout", PasoCaptura::SinRespuesta},
};

// Splits the rule from the right: "caja:2:write@3" gives printer "caja:2", step Escribir and vez
// 3. Without "@3", vez keeps its default 0, which matches every time. An empty printer name, an
// unknown kind or a bad count gives nullopt.
std::optional<ReglaFallo> analizarRegla(std::string_view r) {
  // The kind follows the last colon: a printer name may hold colons.
  auto dos = r.rfind(':');
  if (dos == std::string_view::npos || dos == 0) return std::nullopt;
  ReglaFallo regla{std::string(r.substr(0, dos))};
  std::string_view tipo = r.substr(dos + 1);
  if (auto arroba = tipo.find('@'); arroba != std::string_view::npos) {
    std::string_view k = tipo.substr(arroba + 1);
    auto [fin, ec] = std::from_chars(k.data(), k.data() + k.size(), regla.vez);
    // The number must reach the end of the text and be at least 1: "write@2x" and "write@" are
    // refused, and so is "write@0", since a stored 0 would mean every time.
    if (ec != std::errc() || fin != k.data() + k.size() || regla.vez < 1) return std::nullopt;
    tipo = tipo.substr(0, arroba);
  }
  auto p = std::find_if(std::begin(kPasos), std::end(kPasos), [&](const NombrePaso& n) { return n.nombre == tipo; });
  if (p == std::end(kPasos)) return std::nullopt;
  regla.paso = p->paso;
  return regla;
}

std::string entorno(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? v : "";
}

// A whole number from 1, else 0 (not told).
int enteroEntorno(const char* nombre) {
  const std::string v = entorno(nombre);
  int n = 0;
  auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && fin == v.data() + v.size() && n > 0 ? n : 0;
}

// Written whole under a temporary name, then renamed into place.
bool escribirArchivo(const std::filesystem::path& destino, std::string_view datos) {
  auto tmp = destino;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f.write(datos.data(), static_cast<std::streamsize>(datos.size())) || !f.flush()) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, destino, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

}  // namespace

std::vector<ReglaFallo> analizarFallosCaptura(std::string_view texto) {
  std::vector<ReglaFallo> reglas;
  for (const auto& r : analizarListaImpresoras(texto, ',')) {
    if (auto regla = analizarRegla(r)) {
      reglas.push_back(std::move(*regla));
    } else {
      logf("[Impresion] regla de fallo ignorada: {}", r);
    }
  }
  return reglas;
}

// The values follow the order of OpcionesCaptura's fields. The last two are both int, so swapping
// them would still compile.
OpcionesCaptura opcionesCapturaDeEntorno() {
  return {entorno("TARVO_PRINT_CAPTURE_DIR"), analizarListaImpresoras(entorno("TARVO_PRINT_CAPTURE_PRINTERS"), ','),
          analizarFallosCaptura(entorno("TARVO_PRINT_CAPTURE_FAIL")), enteroEntorno("TARVO_PRINT_CAPTURE_DPI"),
          enteroEntorno("TARVO_PRINT_CAPTURE_WIDTH")};
}

namespace {

// The highest document number already in the folder, so a restarted
// backend never writes over what an earlier run captured.
int ultimoNumero(const std::filesystem::path& carpeta) {
  int ultimo = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nombre = it->path().filename().string();
    int n = 0;
    // A name counts when six digits and a dot open it: "000012.json" gives 12, and so does a
    // leftover "000012.raw.tmp", while "12.raw" is passed over.
    auto [p, e] = std::from_chars(nombre.data(), nombre.data() + std::min<std::size_t>(nombre.size(), 6), n);
    if (e == std::errc() && p == nombre.data() + 6 && nombre.size() > 6 && nombre[6] == '.') ultimo = std::max(ultimo, n);
  }
  return ultimo;
}

}  // namespace

// o_ must stay declared before ultimo_ in the class: members are initialised in declaration order,
// and the scan reads the folder from o_.
ColaCaptura::ColaCaptura(OpcionesCaptura o) : o_(std::move(o)), ultimo_(ultimoNumero(o_.carpeta)) {}

std::vector<std::string> ColaCaptura::destinos() { return o_.impresoras; }

bool ColaCaptura::existe(const std::string& impresora) const {
  return std::find(o_.impresoras.begin(), o_.impresoras.end(), impresora) != o_.impresoras.end();
}

// Each call counts, whether or not a rule matches, so ask once per step reached. With the rule
// "caja:write@2" the first write passes, the second fails and the third passes again.
bool ColaCaptura::fallaAhora(const std::string& impresora, PasoCaptura paso) {
  int vez;
  {
    std::lock_guard l(m_);
    vez = ++veces_[{impresora, paso}];
  }
  return std::any_of(o_.fallos.begin(), o_.fallos.end(), [&](const ReglaFallo& r) {
    return r.impresora == impresora && r.paso == paso && (r.vez == 0 || r.vez == vez);
  });
}

Resultado<void> ColaCaptura::imprimirRaw(const std::string& impresora, std::string_view datos) {
  // A failing step returns at once and leaves the later ones uncounted: with
  // "caja:open@1,caja:write@1" the first document fails on opening and the second on writing. This
  // rule is asked before existe, so it also works for a printer that is not listed.
  if (fallaAhora(impresora, PasoCaptura::Abrir))
    return fallo(fmt::format("no se pudo abrir la impresora '{}': {}", impresora, kSimulado));
  if (!existe(impresora))
    return fallo(fmt::format("no se pudo abrir la impresora '{}': {}", impresora, kNoExiste), TipoError::NoEncontrado);
  if (fallaAhora(impresora, PasoCaptura::IniciarDocumento))
    return fallo(fmt::format("no se pudo iniciar la impresión en '{}': {}", impresora, kSimulado));
  const std::string noEnvia = fmt::format("error enviando datos a la impresora '{}': ", impresora);
  if (fallaAhora(impresora, PasoCaptura::Escribir)) return fallo(noEnvia + kSimulado);
  if (fallaAhora(impresora, PasoCaptura::SinRespuesta)) return fallo(errorSinRespuesta(impresora));

  nlohmann::ordered_json meta = {
      {"printer", impresora}, {"doc_name", kTituloRaw}, {"datatype", "RAW"}, {"pages", 1}};
  // guardar gets views. The string from dump lives until this whole expression ends, which covers
  // the call.
  if (!guardar({{".raw", datos}, {".json", meta.dump()}}))
    return fallo(noEnvia + "no se pudo escribir en la carpeta de captura");
  return {};
}

bool ColaCaptura::guardar(std::initializer_list<std::pair<std::string_view, std::string_view>> partes) {
  // The atomic increment gives documents printed at the same moment different numbers. A failed
  // write does not give its number back, so the sequence may have gaps.
  const std::string numero = fmt::format("{:06d}", ++ultimo_);
  std::vector<std::filesystem::path> hechos;
  for (const auto& [extension, datos] : partes) {
    auto destino = o_.carpeta / (numero + std::string(extension));
    if (!escribirArchivo(destino, datos)) {
      std::error_code ec;
      for (const auto& h : hechos) std::filesystem::remove(h, ec);
      return false;
    }
    hechos.push_back(std::move(destino));
  }
  return true;
}

Resultado<std::unique_ptr<DispositivoDibujo>> ColaCaptura::abrirDispositivo(const std::string& impresora) {
  if (fallaAhora(impresora, PasoCaptura::GdiAbrir))
    return fallo(fmt::format("no se pudo abrir la impresora '{}': {}", impresora, kSimulado));
  if (!existe(impresora))
    return fallo(fmt::format("no se pudo abrir la impresora '{}': {}", impresora, kNoExiste), TipoError::NoEncontrado);
  // The device keeps a reference to this backend for its options, counters and guardar, so the
  // backend must outlive it.
  return crearDispositivoCaptura(*this, impresora);
}

}  // namespace tarvo::impresion
