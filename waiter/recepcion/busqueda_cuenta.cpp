#include "waiter/recepcion/busqueda_cuenta.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/texto/minusculas.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::waiter {

namespace {

// Open: 'abierto', or paid at the table and not yet closed; and of this
// till's branch only, since a re-linked till still holds another branch's
// accounts. The candidates' condition is the one of the partial index on
// open accounts.
#define TARVO_CUENTA                                                                                   \
  "SELECT id, IFNULL(total, 0), IFNULL(propina, 0), IFNULL(total_pagado, 0), IFNULL(estado_mesa, 'ABIERTA'), " \
  "IFNULL(nombre_eventual, ''), IFNULL(mesero_nombre, '')"
#define TARVO_DE_LA_SEDE " AND sede_id = (SELECT IFNULL(sede_id, '') FROM Configuracion_Local WHERE id = 1)"
constexpr std::string_view kPorIdSinVentana = TARVO_CUENTA
    " FROM Pedidos WHERE id = ? AND (estado = 'abierto' OR estado_mesa = 'PAGADA_EN_MESA')" TARVO_DE_LA_SEDE " LIMIT 1";
constexpr std::string_view kPorId24h = TARVO_CUENTA
    " FROM Pedidos WHERE id = ? AND (estado = 'abierto' OR estado_mesa = 'PAGADA_EN_MESA') "
    "AND datetime(fecha_creacion) >= datetime('now', '-24 hours')" TARVO_DE_LA_SEDE " LIMIT 1";
constexpr std::string_view kCuentaDeSolicitud =
    "SELECT pedido_id FROM Comandas_Externas WHERE id = ? AND pedido_id IS NOT NULL AND pedido_id <> '' LIMIT 1";
// The whole account with each candidate, so the chosen one needs no second
// read; its creation stamp, raw, and its row tell apart accounts of the
// same second in the order the open-accounts index keeps them.
#define TARVO_CANDIDATA \
  TARVO_CUENTA ", IFNULL(mesa_identificador, ''), datetime(fecha_creacion), IFNULL(fecha_creacion, ''), rowid FROM Pedidos "
#define TARVO_ABIERTA_18H \
  "(estado = 'abierto' OR estado_mesa = 'PAGADA_EN_MESA') AND datetime(fecha_creacion) >= datetime('now', '-18 hours')"
// Every open account of the window, for the rare table whose names cannot
// be looked up by their folded forms.
constexpr std::string_view kCandidatas = TARVO_CANDIDATA "WHERE " TARVO_ABIERTA_18H TARVO_DE_LA_SEDE;
// The few that can match: by the table's or the name's folded form (the
// open-accounts indexes on both), or by id. Their condition is the
// indexes' one.
#define TARVO_CLAVE(col) "lower(trim(" col ", char(32, 9, 10, 13, 11, 12)))"
constexpr std::string_view kCandidatasPorMesa =
    TARVO_CANDIDATA "WHERE " TARVO_CLAVE("mesa_identificador") " = ? AND " TARVO_ABIERTA_18H TARVO_DE_LA_SEDE;
constexpr std::string_view kCandidatasPorNombre =
    TARVO_CANDIDATA "WHERE " TARVO_CLAVE("nombre_eventual") " = ? AND " TARVO_ABIERTA_18H TARVO_DE_LA_SEDE;
constexpr std::string_view kCandidatasPorPrefijo = TARVO_CANDIDATA "WHERE " TARVO_CLAVE(
    "nombre_eventual") " >= ? AND " TARVO_CLAVE("nombre_eventual") " < ? AND " TARVO_ABIERTA_18H TARVO_DE_LA_SEDE;
constexpr std::string_view kCandidataPorId = TARVO_CANDIDATA "WHERE id = ? AND " TARVO_ABIERTA_18H TARVO_DE_LA_SEDE;
#undef TARVO_CLAVE
#undef TARVO_ABIERTA_18H
#undef TARVO_CANDIDATA
#undef TARVO_CUENTA
#undef TARVO_DE_LA_SEDE

CuentaEncontrada cuentaDeFila(const bd::Fila& f) {
  return CuentaEncontrada{f.texto(0), f.real(1), f.real(2), f.real(3), f.texto(4), f.texto(5), f.texto(6)};
}

std::optional<CuentaEncontrada> cuentaPorId(bd::Enlace& db, std::string_view sql, const std::string& id) {
  std::optional<CuentaEncontrada> r;
  (void)db.consultarFila(sql, {id}, [&](const bd::Fila& f) { r = cuentaDeFila(f); });
  return r;
}

struct Leida {
  CuentaEncontrada cuenta;
  std::string mesa, creada;  // creada: 'YYYY-MM-DD HH:MM:SS', so text order is time order
  std::string fecha;         // as stored
  int64_t fila = 0;
};

Leida leida(const bd::Fila& f) { return {cuentaDeFila(f), f.texto(7), f.texto(8), f.texto(9), f.entero(10)}; }

// Past this many spellings of one name (letters such as i and k have
// capitals beyond ASCII) the whole window is read instead.
constexpr std::size_t kMaxFormas = 16;

// Every open account of the window that the names can match, and maybe a
// few more, each once: the stored names that fold to the table's texts are
// looked up by the SQL forms of those texts. False when some text has too
// many forms or is empty (then NULL names would match too).
bool candidatasPorClave(bd::Enlace& db, const MesaComanda& mesa, ClaseSolicitud clase, std::vector<Leida>& leidas) {
  std::unordered_set<int64_t> vistas;
  bool ok = true;
  auto leer = [&](std::string_view sql, std::initializer_list<bd::Valor> args) {
    auto r = db.consultar(sql, args, [&](const bd::Fila& f) {
      if (vistas.insert(f.entero(10)).second) leidas.push_back(leida(f));
    });
    ok = ok && r.has_value();
  };
  auto formas = [](const std::string& texto) {
    return texto.empty() ? std::vector<std::string>{} : formasQuePliegan(minusculasUnicode(texto), kMaxFormas);
  };
  const auto texto = formas(mesa.texto), numero = formas(mesa.numero), etiqueta = formas(mesa.etiqueta);
  if (texto.empty() || numero.empty() || etiqueta.empty()) return false;
  if (clase == ClaseSolicitud::liberacion || clase == ClaseSolicitud::precuenta) leer(kCandidataPorId, {mesa.texto});
  for (const auto* grupo : {&texto, &numero})
    for (const auto& f : *grupo) leer(kCandidatasPorMesa, {f});
  for (const auto* grupo : {&texto, &etiqueta})
    for (const auto& f : *grupo) leer(kCandidatasPorNombre, {f});
  // Names that start with "<label> - " or "<number> - ": the ones from
  // that text up to the same text ending in "-!".
  for (const auto* grupo : {&etiqueta, &numero})
    for (const auto& f : *grupo) leer(kCandidatasPorPrefijo, {f + " - ", f + " -!"});
  return ok;
}

std::optional<CuentaEncontrada> porReferencia(bd::Enlace& db, const std::string& ref, ClaseSolicitud clase) {
  if (clase == ClaseSolicitud::alerta) return cuentaPorId(db, kPorIdSinVentana, ref);
  if (auto c = cuentaPorId(db, kPorId24h, ref)) return c;
  if (clase == ClaseSolicitud::liberacion) return std::nullopt;
  // The reference may be the id of an earlier request that opened the account.
  std::string pedido;
  (void)db.consultarFila(kCuentaDeSolicitud, {ref}, [&](const bd::Fila& f) { pedido = f.texto(0); });
  if (pedido.empty()) return std::nullopt;
  return cuentaPorId(db, kPorId24h, pedido);
}

}  // namespace

std::optional<std::size_t> elegirPorNombres(const std::vector<CandidataNombre>& candidatas, const MesaComanda& mesa,
                                            ClaseSolicitud clase) {
  // No table typed: nothing to match by names, rather than the newest unnamed account.
  if (mesa.texto.empty()) return std::nullopt;
  if (clase == ClaseSolicitud::liberacion || clase == ClaseSolicitud::precuenta)
    for (std::size_t i = 0; i < candidatas.size(); ++i)
      if (candidatas[i].id == mesa.texto) return i;
  const std::string texto = minusculasUnicode(mesa.texto);
  const std::string numero = minusculasUnicode(mesa.numero);
  const std::string etiqueta = minusculasUnicode(mesa.etiqueta);
  for (std::size_t i = 0; i < candidatas.size(); ++i) {
    const std::string m = minusculasUnicode(recortar(candidatas[i].mesa_identificador));
    const std::string n = minusculasUnicode(recortar(candidatas[i].nombre_eventual));
    if (m == texto || m == numero || n == texto || n == etiqueta || n.starts_with(etiqueta + " - ") ||
        n.starts_with(numero + " - "))
      return i;
  }
  return std::nullopt;
}

std::optional<CuentaEncontrada> buscarCuentaDeComanda(App& app, const ComandaRemota& c, ClaseSolicitud clase) {
  auto db = app.db();
  if (!db) return std::nullopt;
  auto con = db->prestar();
  if (!con) return std::nullopt;
  return buscarCuentaDeComanda(*con, c, clase);
}

std::optional<CuentaEncontrada> buscarCuentaDeComanda(bd::Enlace& db, const ComandaRemota& c, ClaseSolicitud clase) {
  const MesaComanda mesa = mesaDeComanda(c);
  if (!mesa.referencia.empty()) {
    if (auto cuenta = porReferencia(db, mesa.referencia, clase)) {
      if (clase == ClaseSolicitud::ronda || clase == ClaseSolicitud::cancelacion)
        logf("[MeseroSync] Comanda vinculada directamente a cuenta abierta por CUENTA_ID: {}", cuenta->id);
      return cuenta;
    }
  }
  // No table typed: nothing to match by names.
  if (mesa.texto.empty()) return std::nullopt;
  std::vector<Leida> leidas;
  if (!candidatasPorClave(db, mesa, clase, leidas)) {
    leidas.clear();
    (void)db.consultar(kCandidatas, {}, [&](const bd::Fila& f) { leidas.push_back(leida(f)); });
  }
  // Newest first; within a second, as the open-accounts index keeps them.
  std::sort(leidas.begin(), leidas.end(), [](const Leida& a, const Leida& b) {
    if (a.creada != b.creada) return a.creada > b.creada;
    if (a.fecha != b.fecha) return a.fecha < b.fecha;
    return a.fila < b.fila;
  });
  std::vector<CandidataNombre> candidatas;
  candidatas.reserve(leidas.size());
  for (const auto& l : leidas) candidatas.push_back({l.cuenta.id, l.mesa, l.cuenta.nombre_eventual});
  auto i = elegirPorNombres(candidatas, mesa, clase);
  if (!i) return std::nullopt;
  return std::move(leidas[*i].cuenta);
}

}  // namespace tarvo::waiter
