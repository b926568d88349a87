/*
 * Makes dated copies of the local database, prunes old ones and stores the settings that govern
 * both as JSON in one column of Configuracion_Local. A backup reads the settings, takes the
 * database file lock, clears abandoned temporaries, writes a copy under a hidden name, renames it
 * into place and then applies retention. The start-up and closing variants only decide whether
 * that path runs. Settings are read leniently, so a damaged value falls back to its default, but
 * are checked strictly when the page saves them.
 */
#include "core/respaldos/respaldos.h"

#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/base_datos/archivos_bd.h"
#include "platform/abrir.h"
#include "platform/carpetas.h"

namespace tarvo {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// COALESCE covers a NULL in the column; a missing column makes the query itself fail, which
// GetBackupConfig also accepts.
constexpr const char* kLeerConfig = "SELECT COALESCE(backup_config, '{}') FROM Configuracion_Local WHERE id = 1";
constexpr const char* kAgregarColumna = "ALTER TABLE Configuracion_Local ADD COLUMN backup_config TEXT DEFAULT '{}'";
constexpr const char* kGuardarConfig = "UPDATE Configuracion_Local SET backup_config = ? WHERE id = 1";
// SQLite takes only a missing or empty file as the target here.
constexpr const char* kVacuumInto = "VACUUM INTO ?";

constexpr const char* kPrefijo = "tarvobackup_";
constexpr const char* kExtension = ".db";
// Temporary copies: hidden, and never ending in ".db", so neither pruning
// nor the restore chooser can take one for a backup.
constexpr const char* kSufijoParcial = ".parcial";
constexpr int kDiasPorDefecto = 10;

bool empiezaCon(const std::string& s, std::string_view p) { return s.size() >= p.size() && s.compare(0, p.size(), p) == 0; }
bool terminaCon(const std::string& s, std::string_view p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// At least one character must stand between prefix and extension: they take 12 + 3 = 15, so the
// 15-character "tarvobackup_.db" is not a backup.
bool esNombreRespaldo(const std::string& n) {
  return n.size() > std::string_view(kPrefijo).size() + 3 && empiezaCon(n, kPrefijo) && terminaCon(n, kExtension);
}

// One key and the member it fills. Exactly one of the three pointers is set; asignar tests them in
// order and takes `texto` when the first two are null.
struct Campo {
  const char* clave;
  bool RespaldoConfig::*logico = nullptr;
  int RespaldoConfig::*entero = nullptr;
  std::string RespaldoConfig::*texto = nullptr;
};

// Both the strict and the lenient reader walk this table. A new setting needs a row here and a
// line in aJson and in to_json, or it is lost on one of the ways.
const Campo kCampos[] = {
    {"habilitar_auto", &RespaldoConfig::HabilitarAuto},
    {"al_inicio", &RespaldoConfig::AlInicio},
    {"al_cerrar", &RespaldoConfig::AlCerrar},
    {"horas_frecuencia", nullptr, &RespaldoConfig::HorasFrecuencia},
    {"ubicacion", nullptr, nullptr, &RespaldoConfig::Ubicacion},
    {"eliminar_antiguos", &RespaldoConfig::EliminarAntiguos},
    {"dias_retencion", nullptr, &RespaldoConfig::DiasRetencion},
};

// Sets one field; false when the value has the wrong type.
bool asignar(RespaldoConfig& c, const Campo& campo, const Json& v) {
  if (campo.logico) {
    if (!v.is_boolean()) return false;
    c.*campo.logico = v.get<bool>();
  } else if (campo.entero) {
    // True for signed and unsigned integers alike; 7.0 is a float and is refused.
    if (!v.is_number_integer()) return false;
    // The range is checked in the value's own type before narrowing: 3000000000 is refused here
    // instead of wrapping to a negative int.
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
      c.*campo.entero = static_cast<int>(u);
    } else {
      auto i = v.get<std::int64_t>();
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
      c.*campo.entero = static_cast<int>(i);
    }
  } else {
    if (!v.is_string()) return false;
    c.*campo.texto = v.get<std::string>();
  }
  return true;
}

struct Autor {
  pid_t pid;
  std::string equipo;
};

// ".tarvobackup_<fecha>.db.<pid>-XXXXXX.<equipo>.parcial", journals stripped.
std::optional<Autor> autorDeParcial(const std::string& nombre) {
  auto ini = nombre.rfind(".db.");
  if (ini == std::string::npos) return std::nullopt;
  // The name must already end in kSufijoParcial, as its length is cut off blindly.
  // ".tarvobackup_2024-05-01_0930.db.4321-Ab12Cd.caja1.parcial" leaves "4321-Ab12Cd.caja1", which
  // gives pid 4321 and machine "caja1".
  std::string resto = nombre.substr(ini + 4, nombre.size() - ini - 4 - std::strlen(kSufijoParcial));
  auto guion = resto.find('-');
  auto punto = resto.find('.', guion);
  if (guion == 0 || guion == std::string::npos || punto == std::string::npos) return std::nullopt;
  std::string cifras = resto.substr(0, guion);
  // Nine digits at most keep the number within a 32-bit pid and std::stol from throwing.
  if (cifras.find_first_not_of("0123456789") != std::string::npos || cifras.size() > 9) return std::nullopt;
  return Autor{static_cast<pid_t>(std::stol(cifras)), resto.substr(punto + 1)};
}

Resultado<void> copiarConVacuum(App& app, const std::string& destino) {
  auto db = app.db();
  if (!db) return fallo("la base de datos no está abierta", TipoError::Cerrado);
  if (auto r = db->ejecutar(kVacuumInto, {destino}); !r) return fallo(r.error());
  return archivos::sincronizarArchivo(destino);
}

}  // namespace

// ordered_json keeps the order of insertion, so the order of these lines is the order in the
// stored text.
nlohmann::ordered_json aJson(const RespaldoConfig& c) {
  nlohmann::ordered_json j;
  j["habilitar_auto"] = c.HabilitarAuto;
  j["al_inicio"] = c.AlInicio;
  j["al_cerrar"] = c.AlCerrar;
  j["horas_frecuencia"] = c.HorasFrecuencia;
  j["ubicacion"] = c.Ubicacion;
  j["eliminar_antiguos"] = c.EliminarAntiguos;
  j["dias_retencion"] = c.DiasRetencion;
  return j;
}

// The hook nlohmann finds by name to convert the struct. Plain json sorts its keys, so the order
// differs from aJson while the content is the same.
void to_json(Json& j, const RespaldoConfig& c) {
  j = Json{{"habilitar_auto", c.HabilitarAuto},       {"al_inicio", c.AlInicio},
           {"al_cerrar", c.AlCerrar},                 {"horas_frecuencia", c.HorasFrecuencia},
           {"ubicacion", c.Ubicacion},                {"eliminar_antiguos", c.EliminarAntiguos},
           {"dias_retencion", c.DiasRetencion}};
}

Resultado<RespaldoConfig> respaldoConfigDeJson(const Json& j) {
  if (!j.is_object()) return fallo("configuración de respaldos inválida: se esperaba un objeto", TipoError::Validacion);
  RespaldoConfig c;
  // A key that is absent or null keeps the struct's default, and unknown keys are ignored. Since a
  // save writes all the fields, an object with only "al_inicio" resets the others.
  for (const auto& campo : kCampos) {
    auto it = j.find(campo.clave);
    if (it == j.end() || it->is_null()) continue;
    if (!asignar(c, campo, *it)) {
      const char* tipo = campo.logico ? "verdadero o falso" : campo.entero ? "un número entero" : "un texto";
      return fallo(std::string("configuración de respaldos inválida: \"") + campo.clave + "\" debe ser " + tipo,
                   TipoError::Validacion);
    }
  }
  return c;
}

// With none of the three sources available the base stays empty and the result is a relative path.
std::string carpetaRespaldosPorDefecto() {
  fs::path base;
  if (const char* a = std::getenv("APPDATA"); a && *a) {
    base = a;
  } else if (auto conf = carpetaConfiguracionUsuario()) {
    base = *conf;
  } else if (auto exe = rutaEjecutable()) {
    base = fs::path(*exe).parent_path();
  }
  return (base / "TarvoPOS" / "Backups").string();
}

// 0 and -3 give 10; 1 stays 1.
int diasRetencionEfectivos(int dias) { return dias < 1 ? kDiasPorDefecto : dias; }

// Cannot fail: a closed database, a missing row or unreadable JSON ends in the defaults. Callers
// can rely on a filled Ubicacion and at least one day of retention.
RespaldoConfig GetBackupConfig(App& app) {
  RespaldoConfig c;
  if (auto db = app.db()) {
    std::string texto = "{}";
    // Fails while the column does not exist yet: the defaults stand.
    auto r = db->consultarFila(kLeerConfig, {}, [&](const bd::Fila& f) { texto = f.texto(0); });
    if (r) {
      // With exceptions off, bad text yields a discarded value, which is not an object and so is
      // skipped.
      Json j = Json::parse(texto, nullptr, false);
      if (j.is_object())
        for (const auto& campo : kCampos)
          if (auto it = j.find(campo.clave); it != j.end()) (void)asignar(c, campo, *it);
    }
  }
  if (c.Ubicacion.empty()) c.Ubicacion = carpetaRespaldosPorDefecto();
  c.DiasRetencion = diasRetencionEfectivos(c.DiasRetencion);
  return c;
}

Resultado<void> SaveBackupConfigDeJson(App& app, const Json& datos) {
  auto c = respaldoConfigDeJson(datos);
  if (!c) return fallo(c.error());
  return SaveBackupConfig(app, *c);
}

Resultado<void> SaveBackupConfig(App& app, const RespaldoConfig& c) {
  auto db = app.db();
  if (!db) return fallo("error guardando respaldos: la base de datos no está abierta", TipoError::Cerrado);
  (void)db->ejecutar(kAgregarColumna);  // already there after the first save
  auto n = db->ejecutar(kGuardarConfig, {aJson(c).dump()});
  if (!n) return fallo(n.error().envolver("error guardando respaldos"));
  // The UPDATE does not create the row, so zero changed rows means that row 1 is missing and
  // nothing was saved.
  if (*n == 0) return fallo("error guardando respaldos: no existe la configuración local", TipoError::NoEncontrado);
  return {};
}

// Precise to the minute, as in "tarvobackup_2024-05-01_0930.db", so two backups within one minute
// share a name.
std::string nombreRespaldo(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d_%H%M", &tm);
  return std::string(kPrefijo) + buf + kExtension;
}

std::string equipoLocal() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "equipo";
  std::string e = buf;
  // Dots have to go, because autorDeParcial splits at the first dot after the hyphen:
  // "caja-1.local" is carried as "caja-1_local".
  for (char& ch : e)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') ch = '_';
  return e;
}

void limpiarRespaldosInconclusos(const std::string& carpeta) {
  std::error_code ec;
  const pid_t propio = ::getpid();
  const std::string equipo = equipoLocal();
  const std::time_t viejo = std::time(nullptr) - 24 * 3600;
  // A folder that is missing or cannot be read sets `ec` and ends the loop quietly.
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::string nombre = it->path().filename().string();
    // SQLite's own journal of the copy goes with it.
    for (const char* diario : {"-journal", "-wal", "-shm"})
      if (terminaCon(nombre, diario)) nombre.resize(nombre.size() - std::strlen(diario));
    if (!empiezaCon(nombre, std::string(".") + kPrefijo) || !terminaCon(nombre, kSufijoParcial)) continue;
    // lstat does not follow links, so a symbolic link is left alone. The entry's real path is
    // tested, not the shortened `nombre`, so a journal is judged by its own age.
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Another live process may still be writing it, and a process of another
    // till sharing the folder cannot be asked; a day old is abandoned anyway.
    auto autor = autorDeParcial(nombre);
    // Signal 0 only asks whether the process exists. ESRCH is the one answer that proves it gone;
    // EPERM means it lives under another user. The machine is compared first because a pid means
    // nothing on another one.
    bool huerfano = autor && autor->equipo == equipo && autor->pid != propio && ::kill(autor->pid, 0) != 0 &&
                    errno == ESRCH;
    if (huerfano || st.st_mtime < viejo) ::unlink(it->path().c_str());
  }
}

void enforceRetentionPolicyDays(const std::string& carpeta, int dias, const std::string& conservar) {
  dias = diasRetencionEfectivos(dias);
  std::time_t ahora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&ahora, &tm);
  // mktime normalises the day: on 3 May, minus 10 days gives day -7, which is 23 April. With
  // tm_isdst at -1 it works out daylight saving for that date, so the cut-off keeps the same
  // wall-clock time.
  tm.tm_mday -= dias;
  tm.tm_isdst = -1;
  const std::time_t corte = std::mktime(&tm);
  const std::string guardado = conservar.empty() ? std::string() : fs::path(conservar).filename().string();

  struct Entrada {
    fs::path ruta;
    struct timespec mtime;
  };
  // The whole folder is listed before anything is deleted, since the newest backup is known only
  // at the end.
  std::vector<Entrada> respaldos;
  std::error_code ec;
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nombre = it->path().filename().string();
    if (!esNombreRespaldo(nombre)) continue;
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    respaldos.push_back({it->path(), st.st_mtim});
  }
  // After a partial listing the newest one seen may not be the newest there is, so nothing is
  // removed.
  if (ec) return;

  // The newest backup stays whatever the clock says.
  const Entrada* masNuevo = nullptr;
  for (const auto& e : respaldos)
    if (!masNuevo || e.mtime.tv_sec > masNuevo->mtime.tv_sec ||
        (e.mtime.tv_sec == masNuevo->mtime.tv_sec && e.mtime.tv_nsec > masNuevo->mtime.tv_nsec))
      masNuevo = &e;
  for (const auto& e : respaldos) {
    // Compared by address, so `respaldos` must not change once `masNuevo` points into it.
    // `conservar` is matched by file name alone.
    if (&e == masNuevo || e.ruta.filename() == guardado) continue;
    // Age comes from the modification time, not from the date in the name.
    if (e.mtime.tv_sec < corte) ::unlink(e.ruta.c_str());
  }
  limpiarRespaldosInconclusos(carpeta);
}

// Returns the path of the finished backup or a text starting with "Error"; there is no other sign
// of failure.
std::string BackupDatabase(App& app) {
  const std::string dbPath = app.dbPath();
  if (dbPath.empty()) return "Error: Ruta de base de datos vacia";
  const RespaldoConfig cfg = GetBackupConfig(app);
  if (auto r = crearCarpetas(cfg.Ubicacion, 0700); !r) return "Error creando carpeta: " + r.error().mensaje;

  // restaurarBaseDatos takes the same mutex, so a backup and a restore of one App never overlap.
  std::lock_guard lk(app.estado<archivos::CerrojoArchivoBD>().m);
  limpiarRespaldosInconclusos(cfg.Ubicacion);
  const std::string destino = (fs::path(cfg.Ubicacion) / nombreRespaldo(std::time(nullptr))).string();

  // Written under a temporary name and renamed only when complete, so a
  // file with a backup's name is always a whole database; the rename also
  // replaces an earlier backup of the same minute.
  auto tmp = archivos::crearTemporal(destino, "." + equipoLocal() + kSufijoParcial);
  if (!tmp) return "Error copiando BD: " + tmp.error().mensaje;
  archivos::Temporal parcial(*tmp);
  auto copia = copiarConVacuum(app, parcial.ruta());
  if (!copia) {
    // The pool may be closed or busy: read the file itself through SQLite,
    // into a clean file (a journal left by the failed copy would be replayed).
    archivos::eliminarDiarios(parcial.ruta());
    if (::truncate(parcial.ruta().c_str(), 0) != 0) return "Error copiando BD: " + copia.error().mensaje;
    copia = archivos::copiarBaseDatos(dbPath, parcial.ruta());
  }
  // Reached by either way of copying; a failed rename shares the error return below.
  if (copia) copia = archivos::renombrar(parcial.ruta(), destino);
  if (!copia) return "Error copiando BD: " + copia.error().mensaje;
  // Only after the rename: until here each early return leaves the temporary file in the guard's
  // charge.
  parcial.conservar();

  // Runs once the new backup is in place, and names it as the one to keep. Pruning reports
  // nothing, so trouble there does not turn a good backup into an error.
  if (cfg.EliminarAntiguos) enforceRetentionPolicyDays(cfg.Ubicacion, cfg.DiasRetencion, destino);
  return destino;
}

std::string BackupDatabaseAlInicio(App& app) {
  const RespaldoConfig cfg = GetBackupConfig(app);
  // Both the general switch and the one for this moment must be on.
  if (!cfg.HabilitarAuto || !cfg.AlInicio) {
    // What a closing backup cut off at the last shutdown left behind.
    limpiarRespaldosInconclusos(cfg.Ubicacion);
    return {};
  }
  return BackupDatabase(app);
}

std::string BackupDatabaseAlCerrar(App& app) {
  const RespaldoConfig cfg = GetBackupConfig(app);
  // Returns at once when off; leftovers are cleared at the next start instead.
  if (!cfg.HabilitarAuto || !cfg.AlCerrar) return {};
  return BackupDatabase(app);
}

std::string SelectBackupFolder(App& app) {
  Contexto* ctx = app.ctx();
  if (!ctx) return {};
  auto r = ctx->elegirCarpeta({.titulo = "Seleccionar carpeta de respaldos"});
  // Two layers: an error from the chooser and a dialog closed without a choice both give "".
  return r && *r ? **r : std::string();
}

std::string SelectBackupFileToRestore(App& app) {
  Contexto* ctx = app.ctx();
  if (!ctx) return {};
  OpcionesSelector o;
  o.titulo = "Seleccionar respaldo para restaurar";
  // Only narrows what the dialog lists; restaurarBaseDatos checks the content of the chosen file
  // itself.
  o.filtros = {{"Bases de Datos (*.db)", {"*.db"}}};
  auto r = ctx->elegirArchivo(o);
  return r && *r ? **r : std::string();
}

Resultado<void> OpenBackupFolder(App& app) {
  const RespaldoConfig cfg = GetBackupConfig(app);
  (void)crearCarpetas(cfg.Ubicacion, 0700);
  std::error_code ec;
  // The configured folder may be relative, so it is resolved against the working directory before
  // being handed to the desktop; if that fails it goes as written.
  fs::path carpeta = fs::absolute(cfg.Ubicacion, ec);
  if (ec) carpeta = cfg.Ubicacion;
  if (auto r = abrirConEscritorio(carpeta.string()); !r)
    return fallo(r.error().envolver("no se pudo abrir la carpeta de respaldos"));
  return {};
}

}  // namespace tarvo
