/*
 * Reads and writes the one settings row (id 1) and keeps the last reading in a snapshot shared
 * through the app. A read first compares the file's change mark with the snapshot's; on a miss it
 * loads the row, fills in defaults and publishes a new snapshot. The cloud token is added to each
 * caller's copy and not to the snapshot's settings, so a change in the credential store needs no
 * commit to the file to be seen. The savers only update the row: their commit changes the mark,
 * which is what makes the next read load again. Without a mark, as in memory, nothing is kept.
 */
#include "core/configuracion/config_local.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/servicios/servicios.h"
#include "core/texto/limites.h"
#include "platform/aleatorio.h"
#include "platform/puente/operaciones.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo {

namespace {

// The columns in field order, nulls replaced by their defaults; the rate and
// points are read as they are (a NULL there fails the read).
constexpr const char* kLeerConfig = R"(SELECT sede_id, empresa_id, tasa_bcv_nube, puntos_ajuste, supabase_url,
  supabase_key, COALESCE(recibo_moneda, 'ambos'), COALESCE(recibo_propina, 1), COALESCE(recibo_logo, 0),
  COALESCE(recibo_nombre, 1), COALESCE(impresora_recibo, ''), COALESCE(cabecera_recibo, 'GRACIAS POR SU COMPRA'),
  COALESCE(pie_recibo, ''), COALESCE(nombre_empresa, ''), COALESCE(zona_horaria, 'America/Caracas'),
  COALESCE(modulo_mesero_activo, 1), COALESCE(pos_instance_id, ''), COALESCE(nombre_local, ''),
  COALESCE(rif_empresa, ''), COALESCE(telefono_empresa, ''), COALESCE(direccion_empresa, ''),
  COALESCE(moneda_principal, 'usd'), COALESCE(modo_operacion, 'restaurante'), COALESCE(permitir_descuentos, 1),
  COALESCE(requiere_mesa, 0), COALESCE(requiere_cliente, 0), COALESCE(idioma, 'es'),
  COALESCE(esquema_colores, 'oscuro'), COALESCE(diseno, 'visual'), COALESCE(filas_cuadricula, 5),
  COALESCE(columnas_cuadricula, 3), COALESCE(teclado_virtual, 0), COALESCE(zoom, 100),
  COALESCE(modo_cierre, 'TURNOS')
FROM Configuracion_Local
WHERE id = 1)";

// Narrow fallback for when the full query fails, for instance because the table lacks one of the
// newer columns, which makes SQLite refuse the whole statement.
constexpr const char* kLeerConfigAntigua = R"(SELECT sede_id, empresa_id, tasa_bcv_nube, puntos_ajuste,
  COALESCE(zona_horaria, 'America/Caracas'), COALESCE(modulo_mesero_activo, 1)
FROM Configuracion_Local
WHERE id = 1)";

// OR IGNORE leaves an existing row 1 untouched, so seeding may be repeated at any time.
constexpr const char* kSembrarFila = R"(INSERT OR IGNORE INTO Configuracion_Local
  (id, sede_id, tasa_bcv_nube, puntos_ajuste, zona_horaria, modulo_mesero_activo, modo_cierre)
VALUES (1, 'sede-default', 1.0, 0.0, 'America/Caracas', 1, 'TURNOS'))";

// Placeholders are bound by position: their order must stay that of the argument list in
// SaveConfigBasica.
constexpr const char* kGuardarBasica = R"(UPDATE Configuracion_Local
SET nombre_empresa = ?, nombre_local = ?, rif_empresa = ?, telefono_empresa = ?, direccion_empresa = ?,
  zona_horaria = ?, moneda_principal = ?, modo_operacion = ?, permitir_descuentos = ?, requiere_mesa = ?,
  requiere_cliente = ?
WHERE id = 1)";

// Bound by position too, in the order SaveConfigApariencia passes its values.
constexpr const char* kGuardarApariencia = R"(UPDATE Configuracion_Local
SET idioma = ?, esquema_colores = ?, diseno = ?, filas_cuadricula = ?, columnas_cuadricula = ?,
  teclado_virtual = ?, zoom = ?
WHERE id = 1)";

// Another branch blanks the pull stamp, so the next pull is a full one and
// settles which products this branch sells.
constexpr const char* kGuardarEnlace =
    "UPDATE Configuracion_Local SET puntos_ajuste = ?1, sede_id = ?2, "
    "ultima_sync_down = CASE WHEN IFNULL(sede_id, '') = ?2 THEN ultima_sync_down END WHERE id = 1";
constexpr const char* kGuardarInstancia = "UPDATE Configuracion_Local SET pos_instance_id = ? WHERE id = 1";

// Reduces free text to one of two values: " general " gives GENERAL, while an empty or unknown
// text gives TURNOS. The unsigned char parameter matters, as toupper is undefined for negative
// values such as the bytes of accented letters.
std::string modoCierre(const std::string& v) {
  std::string m = recortar(v);
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::toupper(c); });
  return m == "GENERAL" ? "GENERAL" : "TURNOS";
}

// COALESCE in the query replaces only NULL; a column holding an empty string needs this second
// step.
void siVacio(std::string& v, const char* defecto) {
  if (v.empty()) v = defecto;
}

// The record when row 1 is missing.
ConfigLocal configSembrada() {
  // The branch, rate, zone, waiter module and closing mode repeat kSembrarFila, and the other
  // values repeat the COALESCE defaults of kLeerConfig. Change them together, or the first answer
  // will differ from the reading of the seeded row.
  ConfigLocal c;
  c.sede_id = "sede-default";
  c.tasa_bcv_nube = 1.0;
  c.zona_horaria = "America/Caracas";
  c.modulo_mesero_activo = true;
  c.moneda_principal = "usd";
  c.modo_operacion = "restaurante";
  c.permitir_descuentos = true;
  c.idioma = "es";
  c.esquema_colores = "oscuro";
  c.diseno = "visual";
  c.filas_cuadricula = 5;
  c.columnas_cuadricula = 3;
  c.zoom = 100;
  c.modo_cierre = "TURNOS";
  return c;
}

// Shared by the functions here that find no pool, so that callers can tell a closed database from
// a failed query by its type.
Error sinBaseDatos() { return Error{"la base de datos no está abierta", TipoError::Cerrado}; }

// One list of the fields for both forms: the ordered one for files, the plain
// one that the bridge writes out once.
template <class J>
J comoJson(const ConfigLocal& c) {
  // The list of pairs becomes an object. ordered_json keeps the order written here, while plain
  // json sorts its keys by name. A new field has to be added here as well as to kLeerConfig and
  // leerFila.
  return {{"sede_id", c.sede_id},
          {"empresa_id", c.empresa_id},
          {"master_key", c.master_key},
          {"tasa_bcv_nube", c.tasa_bcv_nube},
          {"puntos_ajuste", c.puntos_ajuste},
          {"supabase_url", c.supabase_url},
          {"supabase_key", c.supabase_key},
          {"recibo_moneda", c.recibo_moneda},
          {"recibo_propina", c.recibo_propina},
          {"recibo_logo", c.recibo_logo},
          {"recibo_nombre", c.recibo_nombre},
          {"impresora_recibo", c.impresora_recibo},
          {"cabecera_recibo", c.cabecera_recibo},
          {"pie_recibo", c.pie_recibo},
          {"nombre_empresa", c.nombre_empresa},
          {"zona_horaria", c.zona_horaria},
          {"modulo_mesero_activo", c.modulo_mesero_activo},
          {"pos_instance_id", c.pos_instance_id},
          {"nombre_local", c.nombre_local},
          {"rif_empresa", c.rif_empresa},
          {"telefono_empresa", c.telefono_empresa},
          {"direccion_empresa", c.direccion_empresa},
          {"moneda_principal", c.moneda_principal},
          {"modo_operacion", c.modo_operacion},
          {"permitir_descuentos", c.permitir_descuentos},
          {"requiere_mesa", c.requiere_mesa},
          {"requiere_cliente", c.requiere_cliente},
          {"idioma", c.idioma},
          {"esquema_colores", c.esquema_colores},
          {"diseno", c.diseno},
          {"filas_cuadricula", c.filas_cuadricula},
          {"columnas_cuadricula", c.columnas_cuadricula},
          {"teclado_virtual", c.teclado_virtual},
          {"zoom", c.zoom},
          {"modo_cierre", c.modo_cierre}};
}

}  // namespace

nlohmann::ordered_json aJsonOrdenado(const ConfigLocal& c) { return comoJson<nlohmann::ordered_json>(c); }

// Found by nlohmann through argument-dependent lookup; it is what lets a ConfigLocal be passed
// straight to comoTextoPuente.
void to_json(nlohmann::json& j, const ConfigLocal& c) { j = comoJson<nlohmann::json>(c); }

namespace {

// Row 1 as read, without the session token (which lives in the credential
// store): nullopt when the row is missing.
Resultado<std::optional<ConfigLocal>> leerFila(bd::Pool& db) {
  // Tries the full query, then the narrow one. There are three outcomes: a record, an empty
  // optional when row 1 does not exist, or the error of the first attempt.
  ConfigLocal c;
  bool nulo = false;
  auto leida = db.consultarFila(kLeerConfig, {}, [&](const bd::Fila& f) {
    // Fila reads NULL as an empty string or 0, so without this check a missing rate would pass for
    // a rate of zero. The company id and the two supabase columns may be NULL and simply read as
    // empty.
    if (f.esNulo(0) || f.esNulo(2) || f.esNulo(3)) {
      nulo = true;
      return;
    }
    // The index walks the columns of kLeerConfig in order, so a column added or moved in the query
    // must be added or moved at the same place here, or every later field takes its neighbour's
    // value.
    int i = 0;
    c.sede_id = f.texto(i++);
    c.empresa_id = f.texto(i++);
    c.tasa_bcv_nube = f.real(i++);
    c.puntos_ajuste = f.real(i++);
    c.supabase_url = f.texto(i++);
    c.supabase_key = f.texto(i++);
    c.recibo_moneda = f.texto(i++);
    c.recibo_propina = f.logico(i++);
    c.recibo_logo = f.logico(i++);
    c.recibo_nombre = f.logico(i++);
    c.impresora_recibo = f.texto(i++);
    c.cabecera_recibo = f.texto(i++);
    c.pie_recibo = f.texto(i++);
    c.nombre_empresa = f.texto(i++);
    c.zona_horaria = f.texto(i++);
    c.modulo_mesero_activo = f.logico(i++);
    c.pos_instance_id = f.texto(i++);
    c.nombre_local = f.texto(i++);
    c.rif_empresa = f.texto(i++);
    c.telefono_empresa = f.texto(i++);
    c.direccion_empresa = f.texto(i++);
    c.moneda_principal = f.texto(i++);
    c.modo_operacion = f.texto(i++);
    c.permitir_descuentos = f.logico(i++);
    c.requiere_mesa = f.logico(i++);
    c.requiere_cliente = f.logico(i++);
    c.idioma = f.texto(i++);
    c.esquema_colores = f.texto(i++);
    c.diseno = f.texto(i++);
    c.filas_cuadricula = f.entero(i++);
    c.columnas_cuadricula = f.entero(i++);
    c.teclado_virtual = f.logico(i++);
    c.zoom = f.entero(i++);
    c.modo_cierre = f.texto(i++);
  });

  if (leida && *leida && !nulo) {
    siVacio(c.zona_horaria, "America/Caracas");
    siVacio(c.moneda_principal, "usd");
    siVacio(c.modo_operacion, "restaurante");
    siVacio(c.idioma, "es");
    siVacio(c.esquema_colores, "oscuro");
    siVacio(c.diseno, "visual");
    // The local name stands in when no company name was stored; the row itself is not changed.
    if (c.nombre_empresa.empty() && !c.nombre_local.empty()) c.nombre_empresa = c.nombre_local;
    c.modo_cierre = modoCierre(c.modo_cierre);
    return std::optional<ConfigLocal>(std::move(c));
  }
  // A missing row is no error: the caller seeds it.
  if (leida && !*leida) return std::optional<ConfigLocal>();

  // Kept before the second attempt, so that the caller learns why the full read failed and not why
  // the fallback did.
  Error primero = leida ? Error{"error leyendo configuración: valor nulo en la tasa o los puntos", TipoError::BaseDatos}
                        : leida.error();
  ConfigLocal antigua;
  bool nuloAntiguo = false;
  auto r = db.consultarFila(kLeerConfigAntigua, {}, [&](const bd::Fila& f) {
    // Columns 0 to 3 have no default in the narrow query, and here a NULL company id also counts
    // as a failure. With a NULL rate the first read sets nulo, this one sets nuloAntiguo, and the
    // caller gets the error about null values.
    for (int i = 0; i < 4; ++i) nuloAntiguo = nuloAntiguo || f.esNulo(i);
    antigua.sede_id = f.texto(0);
    antigua.empresa_id = f.texto(1);
    antigua.tasa_bcv_nube = f.real(2);
    antigua.puntos_ajuste = f.real(3);
    antigua.zona_horaria = f.texto(4);
    antigua.modulo_mesero_activo = f.logico(5);
  });
  if (!r || !*r || nuloAntiguo) return fallo(primero);
  siVacio(antigua.zona_horaria, "America/Caracas");
  // These are not in the narrow query. Other fields it does not select keep what ConfigLocal
  // starts with.
  antigua.columnas_cuadricula = 3;
  antigua.zoom = 100;
  antigua.modo_cierre = "TURNOS";
  return std::optional<ConfigLocal>(std::move(antigua));
}

// The settings as last read from a pool, kept until the file changes: the
// page asks for them on every screen, and they change a few times a day.
struct FotoConfig {
  // Weak, so that a kept snapshot does not hold a replaced pool and its connections open.
  std::weak_ptr<bd::Pool> pool;
  bd::MarcaCambios marca{};
  ConfigLocal c;
  std::string claveLegada;  // the row's former token column
  // The bridge's answer around the token's value, written on first demand:
  // most changes to the file are sales, read by no one as text.
  mutable std::once_flag escrito;
  // Mutable because the snapshot is shared as const; they are written only inside the call_once on
  // escrito and must not be read before it has run.
  mutable std::string antesClave, trasClave;
};

// The mutex guards the pointer alone. A published snapshot is not altered apart from its
// once-written text, so readers copy the pointer and work without the lock.
struct FotosConfig {
  std::mutex m;
  std::shared_ptr<const FotoConfig> foto;
};

// Compares ownership, not addresses: neither side ordered before the other means the same control
// block. It works on an expired weak pointer, and a new pool allocated at the old address does not
// match, since the weak pointer keeps the old control block alive.
bool delPool(const FotoConfig& f, const std::shared_ptr<bd::Pool>& db) {
  return !f.pool.owner_before(db) && !db.owner_before(f.pool);
}

// The kept settings while the file is as they were read from it.
std::shared_ptr<const FotoConfig> fotoVigente(App& app, const std::shared_ptr<bd::Pool>& db,
                                              const std::optional<bd::MarcaCambios>& marca) {
  // No mark means a change could not be noticed, so any snapshot counts as stale.
  if (!marca) return nullptr;
  auto& fotos = app.estado<FotosConfig>();
  std::shared_ptr<const FotoConfig> f;
  {
    std::lock_guard lk(fotos.m);
    f = fotos.foto;
  }
  // The mark alone is not enough: after another database is opened, its mark could happen to equal
  // the old one.
  return f && f->marca == *marca && delPool(*f, db) ? f : nullptr;
}

// Compact, with non-ASCII text left as it is. The replace handler matters: by default dump throws
// on invalid UTF-8, whereas here the bad bytes become the replacement character.
std::string comoTextoPuente(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Common path of GetConfig and GetConfigSinClave. With conClave false the token is not looked up
// at all.
Resultado<ConfigLocal> leerConfig(App& app, bool conClave) {
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());

  // Taken before the read: a commit in between makes the next call read again.
  const auto marca = db->marcaCambios();
  auto& fotos = app.estado<FotosConfig>();
  if (auto f = fotoVigente(app, db, marca)) {
    // A copy, because the snapshot is shared between threads and must not receive the token.
    ConfigLocal c = f->c;
    if (conClave) c.master_key = masterKeyConLegada(app, f->claveLegada);
    return c;
  }

  auto fila = leerFila(*db);
  if (!fila) return fallo(fila.error());
  // The row is seeded for later calls and the defaults are answered without a second read. A
  // failed insert is ignored: the caller still gets usable settings, and the next call tries
  // again.
  if (!*fila) {
    (void)sembrarFilaConfig(app);
    return configSembrada();
  }
  // Nothing may be kept here, so the record goes to the caller directly.
  if (!marca) {
    ConfigLocal c = std::move(**fila);
    if (conClave) c.master_key = GetMasterKey(app);
    return c;
  }
  // Filled completely before it is published, since other threads read it without a lock
  // afterwards. If the old token column cannot be read, claveLegada stays empty and the settings
  // are still kept.
  auto f = std::make_shared<FotoConfig>();
  f->pool = db;
  f->marca = *marca;
  f->c = std::move(**fila);
  (void)db->consultarFila(kLeerMasterKeyLegada, {}, [&](const bd::Fila& r) { f->claveLegada = r.texto(0); });
  {
    // Two threads that miss together each build a snapshot and the last one stays. If that is the
    // one with the older mark, the next comparison fails and the row is read again.
    std::lock_guard lk(fotos.m);
    fotos.foto = f;
  }
  ConfigLocal c = f->c;
  if (conClave) c.master_key = masterKeyConLegada(app, f->claveLegada);
  return c;
}

}  // namespace

Resultado<ConfigLocal> GetConfig(App& app) { return leerConfig(app, true); }
Resultado<ConfigLocal> GetConfigSinClave(App& app) { return leerConfig(app, false); }

// Gives the bridge the settings as ready text. With a valid snapshot only the token is serialised
// on each call; otherwise the whole record is, and the GetConfig call on that path normally
// publishes the snapshot that the next call will use.
Resultado<puente::TextoJson> GetConfigTexto(App& app) {
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());
  if (auto f = fotoVigente(app, db, db->marcaCambios())) {
    // Concurrent first callers wait until the pieces are written, then all of them read the same
    // strings.
    std::call_once(f->escrito, [&f = *f] {
      ConfigLocal sinClave = f.c;
      sinClave.master_key.clear();
      std::string t = comoTextoPuente(sinClave);
      // Keys are escaped and values cannot hold a bare quote: this is the key.
      constexpr std::string_view kClave = R"("master_key":)";
      // The cut drops the two quotes of the empty value. In a text holding
      // "master_key":"","modo_cierre":"TURNOS" the first piece ends at the colon after the key and
      // the second starts at the comma. With the key found at 400 and 13 characters long, the
      // pieces end at 413 and resume at 415.
      const auto i = t.find(std::string(kClave) + R"("")");
      f.antesClave = t.substr(0, i + kClave.size());
      f.trasClave = t.substr(i + kClave.size() + 2);
    });
    // Serialised on its own, so the token arrives with its quotes and with special characters
    // escaped, ready to go between the two pieces.
    const std::string clave = comoTextoPuente(masterKeyConLegada(app, f->claveLegada));
    puente::TextoJson r;
    r.texto.reserve(f->antesClave.size() + clave.size() + f->trasClave.size());
    r.texto.append(f->antesClave).append(clave).append(f->trasClave);
    return r;
  }
  auto c = GetConfig(app);
  if (!c) return fallo(c.error());
  return puente::TextoJson{comoTextoPuente(*c)};
}

// Touches only the business columns; appearance, receipt and cloud link stay as they are. The
// booleans are bound as 0 or 1.
Resultado<void> SaveConfigBasica(App& app, const std::string& nombre_empresa, const std::string& nombre_local,
                                 const std::string& rif_empresa, const std::string& telefono_empresa,
                                 const std::string& direccion_empresa, const std::string& zona_horaria,
                                 const std::string& moneda_principal, const std::string& modo_operacion,
                                 bool permitir_descuentos, bool requiere_mesa, bool requiere_cliente) {
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());
  auto r = db->ejecutar(kGuardarBasica, {nombre_empresa, nombre_local, rif_empresa, telefono_empresa,
                                         direccion_empresa, zona_horaria, moneda_principal, modo_operacion,
                                         permitir_descuentos, requiere_mesa, requiere_cliente});
  if (!r) return fallo(r.error());
  return {};
}

Resultado<void> SaveConfigApariencia(App& app, const std::string& idioma, const std::string& esquema_colores,
                                     const std::string& diseno, int64_t filas_cuadricula, int64_t columnas_cuadricula,
                                     bool teclado_virtual, int64_t zoom) {
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());
  auto r = db->ejecutar(kGuardarApariencia,
                        {idioma, esquema_colores, diseno, filas_cuadricula, columnas_cuadricula, teclado_virtual, zoom});
  if (!r) return fallo(r.error());
  return {};
}

// Both values are validated before anything is stored. The credential goes first, so if it cannot
// be saved the row keeps its old branch and points. The unnamed second string is ignored. Success
// means that the data is stored, not that the background work has finished.
Resultado<void> UpdateConfig(App& app, double puntos_ajuste, const std::string&, const std::string& credencial,
                             const std::string& sede_id) {
  if (auto v = validarId("sede", sede_id); !v) return v;
  if (auto v = validarImporte("puntos de ajuste", puntos_ajuste); !v) return v;
  // The page passes its own copy of the token, empty until its first load:
  // a blank one must not wipe the stored credential.
  if (!recortar(credencial).empty()) {
    if (auto r = SetMasterKey(app, credencial); !r)
      return fallo(r.error().envolver("no se pudo guardar la credencial de nube"));
  }
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());
  if (auto r = db->ejecutar(kGuardarEnlace, {puntos_ajuste, sede_id}); !r) return fallo(r.error());

  // The rate refresh and the first pull take seconds: the page has its
  // answer first.
  app.tareas().lanzar("enlace de nube guardado", [&app](const SenalParada&) {
    iniciarTrabajadoresNube(app, {.salida = false, .puesta = true, .mesero = false, .codigo = true});
  });
  return {};
}

// Succeeds both when the row was inserted and when it already existed, because the count of
// changed rows is not looked at.
Resultado<void> sembrarFilaConfig(App& app) {
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());
  if (auto r = db->ejecutar(kSembrarFila); !r) return fallo(r.error());
  return {};
}

// Returns the stored id or creates one on first use. Failures come back as an empty string and not
// as an error, so callers must check for empty.
Resultado<std::string> AsegurarPosInstanceID(App& app) {
  // This read also seeds a missing row 1, which gives the UPDATE below a row to change.
  auto c = GetConfig(app);
  if (!c || !c->pos_instance_id.empty()) return c ? c->pos_instance_id : std::string();
  std::string id = "POS-" + nuevoUUID();
  auto db = app.db();
  // The id is handed out only after the update succeeded; otherwise the next start would create a
  // different one.
  if (!db || !db->ejecutar(kGuardarInstancia, {id})) return std::string();
  return id;
}

// Only looks the id up and creates none. Empty can mean that it was not assigned yet or that the
// settings could not be read.
std::string ObtenerPosInstanceID(App& app) {
  auto c = GetConfig(app);
  return c ? c->pos_instance_id : std::string();
}

}  // namespace tarvo
