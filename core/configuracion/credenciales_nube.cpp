/*
 * Keeps the two cloud secrets in a credential store and moves over values still held in the
 * settings row. Both secrets run through the same functions, each described by one constant with
 * its target name, SQL and log texts. A read asks the store first and falls back to the row's
 * column; text found there is written to the store and the column blanked. The store object
 * belongs to the App and is created at first use unless one was set before.
 */
#include "core/configuracion/credenciales_nube.h"

#include <mutex>
#include <optional>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/credenciales/credenciales.h"
#include "platform/registro.h"

namespace tarvo {

namespace {

// The mutex covers creating and replacing the pointer, not the calls made on the store afterwards.
struct AlmacenApp {
  std::mutex m;
  std::unique_ptr<credenciales::Almacen> a;
};

// The two logError texts are run-time format strings that receive one argument, the error message,
// so the compiler does not check their "{}".
struct Secreto {
  const char* objetivo;
  const char* leerColumna;
  const char* blanquearColumna;
  const char* logMigrado;
  const char* logErrorMigrando;
  const char* logErrorBorrando;
};

const Secreto kMasterKey{kObjetivoMasterKey, kLeerMasterKeyLegada,
                         "UPDATE Configuracion_Local SET master_key = '' WHERE id = 1",
                         "[Security] Master key migrated to Windows Credential Manager",
                         "[Security] Error migrating master key: {}",
                         "[Security] Failed to erase master_key from DB: {}"};
const Secreto kRefreshToken{kObjetivoRefreshToken, "SELECT refresh_token FROM Configuracion_Local WHERE id = 1",
                            "UPDATE Configuracion_Local SET refresh_token = '' WHERE id = 1",
                            "[Security] Refresh token migrated to Windows Credential Manager",
                            "[Security] Error migrating refresh token: {}",
                            "[Security] Failed to erase refresh_token from DB: {}"};

}  // namespace

credenciales::Almacen& almacenCredenciales(App& app) {
  auto& e = app.estado<AlmacenApp>();
  std::lock_guard lk(e.m);
  if (!e.a) e.a = credenciales::almacenDelEquipo();
  return *e.a;
}

// Replacing the store destroys the former one, so a reference taken earlier from
// almacenCredenciales must no longer be used.
void fijarAlmacenCredenciales(App& app, std::unique_ptr<credenciales::Almacen> a) {
  auto& e = app.estado<AlmacenApp>();
  std::lock_guard lk(e.m);
  e.a = std::move(a);
}

namespace {

// The store comes first: if it refuses, the column keeps its text and nothing is lost. Once the
// store has the token, a failed blanking is only logged and the call still succeeds.
Resultado<void> escribir(App& app, const Secreto& s, const std::string& token) {
  if (auto r = almacenCredenciales(app).guardar(s.objetivo, token); !r) return r;
  if (auto db = app.db()) {
    if (auto r = db->ejecutar(s.blanquearColumna); !r) logf(fmt::runtime(s.logErrorBorrando), r.error().mensaje);
  }
  return {};
}

// A stored credential wins, even an empty one.
std::optional<std::string> guardado(App& app, const Secreto& s) {
  // A store error and an absent credential both count as "not stored", which sends the caller to
  // the row.
  if (auto v = almacenCredenciales(app).leer(s.objetivo); v && *v) return **v;
  return std::nullopt;
}

// A value an older version left in the row moves to the store.
std::string adoptar(App& app, const Secreto& s, const std::string& legado) {
  // The old value is returned even when the move fails, so the caller can work with it; the column
  // is then still filled and the next read tries again.
  if (legado.empty()) return {};
  if (auto r = escribir(app, s, legado); r) logf("{}", s.logMigrado);
  else logf(fmt::runtime(s.logErrorMigrando), r.error().mensaje);
  return legado;
}

std::string leer(App& app, const Secreto& s) {
  if (auto v = guardado(app, s)) return std::move(*v);
  auto db = app.db();
  if (!db) return {};
  std::string legado;
  if (!db->consultarFila(s.leerColumna, {}, [&](const bd::Fila& f) { legado = f.texto(0); })) return {};
  return adoptar(app, s, legado);
}

}  // namespace

std::string GetMasterKey(App& app) { return leer(app, kMasterKey); }
std::string masterKeyConLegada(App& app, const std::string& legada) {
  if (auto v = guardado(app, kMasterKey)) return std::move(*v);
  return app.db() ? adoptar(app, kMasterKey, legada) : std::string();
}
Resultado<void> SetMasterKey(App& app, const std::string& token) { return escribir(app, kMasterKey, token); }

Resultado<void> ClearMasterKey(App& app) {
  auto r = almacenCredenciales(app).borrar(kObjetivoMasterKey);
  // The column is blanked even if the store refused; text left there would be adopted again by the
  // next read.
  if (auto db = app.db()) (void)db->ejecutar(kMasterKey.blanquearColumna);
  return r;
}

std::string obtenerRefreshToken(App& app) { return leer(app, kRefreshToken); }
Resultado<void> guardarRefreshToken(App& app, const std::string& token) { return escribir(app, kRefreshToken, token); }

Resultado<void> desvincularTerminal(App& app) {
  // A credential left behind would keep the terminal linked at the next start.
  if (auto r = ClearMasterKey(app); !r) return fallo(r.error().envolver("no se pudo desvincular la terminal"));
  auto db = app.db();
  if (!db) return fallo("la base de datos no está abierta", TipoError::Cerrado);
  if (auto r = db->ejecutar("UPDATE Configuracion_Local SET sede_id = '', codigo_terminal = '' WHERE id = 1"); !r)
    return fallo(r.error());
  return {};
}

}  // namespace tarvo
