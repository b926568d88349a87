/*
 * Compares what the till acknowledged with what the cloud holds and judges each entity as present
 * once, missing, double or different. verificar loads the proxy's log into Trazas, reads the
 * cloud's tables over REST and walks the recorded sales, accounts and counts; Cuenta_ adds each
 * verdict to the Resultado, with the requests that carried the id. Outbox rows still in each
 * till's SQLite file are listed last. The snapshots of cloud ids work apart from this: one is
 * taken before and one after, and perdidas names what went missing between them.
 */
#include "verificacion.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <map>
#include <nlohmann/json.hpp>

#include "http.h"

namespace campana {

using nlohmann::json;

namespace {

// A reply that does not parse as a JSON array, such as an error object, gives an empty table.
// Callers can then iterate without a check, and rows looked up in it count as absent.
json leerTabla(const FuentesVerificacion& f, const std::string& consulta) {
  const auto r = pedir("GET", f.nubeUrl + "/rest/v1/" + consulta,
                       {"apikey: " + f.nubeClave, "Authorization: Bearer " + f.nubeClave}, "", std::chrono::seconds(60));
  json j = json::parse(r.cuerpo, nullptr, false);
  return j.is_array() ? j : json::array();
}

// Absent and null both give an empty string. Other values that are not strings come back as their
// JSON text, so the id 12 becomes "12" and a boolean false becomes "false", which the
// estado_activo tests rely on.
std::string texto(const json& fila, const char* k) {
  auto it = fila.find(k);
  if (it == fila.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Amounts may come as numbers or as text, so 12.5 and "12.50" read alike. An absent or null field
// gives NAN, which igual matches with nothing, so a missing amount shows as a difference and not
// as zero.
double numero(const json& fila, const char* k) {
  auto it = fila.find(k);
  if (it == fila.end()) return NAN;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return std::strtod(it->get<std::string>().c_str(), nullptr);
  return NAN;
}

// Tolerates less than half a cent: 10.004 matches 10.00, 10.01 does not. NAN and infinity match
// nothing, themselves included.
bool igual(double a, double b) { return std::isfinite(a) && std::isfinite(b) && std::abs(a - b) < 0.005; }

// "cantidad x precio" sorted: lines compared as a multiset.
std::vector<std::string> firma(const std::vector<Linea>& v) {
  std::vector<std::string> r;
  // Product and name stay out of the signature, since verificar leaves them empty in the lines it
  // builds from the cloud. Two units at 1.5 give "2.00x1.50".
  for (const auto& l : v) r.push_back(fmt::format("{:.2f}x{:.2f}", l.cantidad, l.precio));
  std::sort(r.begin(), r.end());
  return r;
}

// The same for payments, by type and amount; the reference is not compared. Sorting matters
// because the cloud queries ask for no order.
std::vector<std::string> firma(const std::vector<PagoHecho>& v) {
  std::vector<std::string> r;
  for (const auto& p : v) r.push_back(fmt::format("{} {:.2f}", p.tipo, p.monto));
  std::sort(r.begin(), r.end());
  return r;
}

std::string unir(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return "[" + s + "]";
}

// The proxy's log, read once: what each request number carried.
class Trazas {
 public:
  struct Solicitud {
    std::string conexion, metodo, ruta, falla, cuerpo;
    long uso = 0;
    long destino = 0;  // the stand-in's status, 0 when it was not reached
  };

  Trazas(const std::string& registro, const std::string& cuerpos) {
    std::ifstream r(registro);
    for (std::string l; std::getline(r, l);) {
      if (l.size() < 2 || l[0] != '#') continue;
      std::istringstream campos(l);
      std::string num, uso, metodo, ruta, version, falla, destino;
      // Fields are split at blanks. A line "#12 3/2 POST /x v falla=tragar d=201" gives request
      // 12, the second on connection 3, with fault "tragar" and status 201.
      campos >> num >> uso >> metodo >> ruta >> version >> falla >> destino;
      auto& s = solicitudes_[std::strtol(num.c_str() + 1, nullptr, 10)];
      s.conexion = uso.substr(0, uso.find('/'));
      s.uso = std::strtol(uso.c_str() + uso.find('/') + 1, nullptr, 10);
      s.metodo = metodo;
      s.ruta = ruta;
      // Without an "=" find returns npos, and npos + 1 wraps to 0, so the whole field is kept.
      s.falla = falla.substr(falla.find('=') + 1);
      s.destino = std::strtol(destino.c_str() + destino.find('=') + 1, nullptr, 10);
    }
    // Read after the log, so that each body can be attached to its request. A body whose number
    // the log lacks is still stored and indexed, and una then shows it by its bare number.
    std::ifstream c(cuerpos);
    for (std::string l; std::getline(c, l);) {
      const auto tab = l.find('\t');
      if (tab == std::string::npos) continue;
      const long n = std::strtol(l.c_str(), nullptr, 10);
      cuerpos_.emplace_back(n, l.substr(tab + 1));
      if (auto it = solicitudes_.find(n); it != solicitudes_.end()) it->second.cuerpo = l.substr(tab + 1);
      indexar(n, cuerpos_.back().second);
    }
  }

  std::string una(long n) const {
    auto it = solicitudes_.find(n);
    if (it == solicitudes_.end()) return fmt::format("#{}", n);
    return fmt::format("#{} {} {} {}", n, it->second.metodo, it->second.ruta, it->second.falla);
  }

  // The requests that carried any of `claves`: ids and references through
  // the index, anything else by reading every request.
  std::string de(const std::vector<std::string>& claves) const {
    // A set shows a request once even when it carries several of the keys, and lists the requests
    // in order of number.
    std::set<long> nums;
    for (const auto& k : claves) {
      if (k.empty()) continue;
      // The index holds complete runs, so "A-1234" is not found inside "A-12345". A key with
      // quotes or a colon, such as a JSON field with its value, fails this test and falls to the
      // substring search below.
      if (esFicha(k)) {
        if (auto it = indice_.find(k); it != indice_.end()) nums.insert(it->second.begin(), it->second.end());
        continue;
      }
      for (const auto& [num, cuerpo] : cuerpos_)
        if (cuerpo.find(k) != std::string::npos) nums.insert(num);
    }
    std::string s;
    int n = 0;
    for (long num : nums) {
      // Fourteen requests are shown; a fifteenth adds the ellipsis and ends the list.
      if (++n > 14) {
        s += " …";
        break;
      }
      s += (s.empty() ? "" : "; ") + una(num);
    }
    return s.empty() ? "ninguna solicitud lo llevó" : s;
  }

  // The first live removal of an account the cloud carried out, and a copy
  // of it the cloud took after that: a charged table shown open again,
  // even if something put it right later. {0, 0} when there is none.
  std::pair<long, long> copiaTrasRetiro(const std::string& id) const {
    // Zero means no removal seen yet, which works because requests are counted from 1.
    long retiro = 0;
    const std::string ruta = "/rest/v1/pos_cuentas_abiertas?id=eq." + id;
    // Matched as plain text, so the id is found only in this compact form, with no blanks around
    // the colon.
    const std::string enCuerpo = "\"id\":\"" + id + "\"";
    // The map is ordered by number, so one pass meets the requests in sequence. It tests the
    // cloud's status and not the fault, because a swallowed answer still means the write happened.
    // A DELETE 40 answered 204 and a POST 43 answered 201 with the id give {40, 43}.
    for (const auto& [n, s] : solicitudes_) {
      if (!retiro && s.metodo == "DELETE" && s.ruta == ruta && s.destino >= 200 && s.destino < 300) retiro = n;
      else if (retiro && s.metodo == "POST" && s.ruta.rfind("/rest/v1/pos_cuentas_abiertas", 0) == 0 &&
               s.destino >= 200 && s.destino < 300 && s.cuerpo.find(enCuerpo) != std::string::npos)
        return {retiro, n};
    }
    return {0, 0};
  }

  // The outbox's copies of an account the cloud refused with 409 (one open
  // account per table and branch): the till drops them and tells the cashier.
  std::vector<long> rechazosDeMesa(const std::string& id) const {
    std::vector<long> r;
    // Looks the id up in the index, so it must have the form esFicha accepts; another form gives
    // an empty list.
    const auto it = indice_.find(id);
    if (it == indice_.end()) return r;
    for (long n : it->second) {
      const auto s = solicitudes_.find(n);
      if (s != solicitudes_.end() && s->second.metodo == "POST" && s->second.destino == 409 &&
          s->second.ruta.rfind("/rest/v1/pos_cuentas_abiertas?on_conflict=", 0) == 0)
        r.push_back(n);
    }
    return r;
  }

  // A write whose answer was lost on a kept-alive connection and that went
  // out again at once, the same bytes as the first request of a new
  // connection: the HTTP client's own re-send, which no outbox decided.
  // Only writes without a key count; a keyed upsert or a function with an
  // idempotency key may repeat.
  std::vector<std::pair<long, long>> reenvios() const {
    std::vector<std::pair<long, long>> r;
    for (const auto& [n, s] : solicitudes_) {
      if (s.falla != "tragar-reuso") continue;
      if (!sinClave(s)) continue;
      // Requests of other connections may fall between the loss and its re-send, so ten numbers
      // are searched. A write lost as 20 is paired with the first equal one among 21 to 30 that
      // opens a connection, and the break keeps it to one pair.
      for (long m = n + 1; m <= n + 10; ++m) {
        auto it = solicitudes_.find(m);
        if (it == solicitudes_.end()) continue;
        const auto& t = it->second;
        if (t.uso == 1 && t.metodo == s.metodo && t.ruta == s.ruta && t.cuerpo == s.cuerpo) {
          r.emplace_back(n, m);
          break;
        }
      }
    }
    return r;
  }

 private:
  // Ids and references: runs of letters, digits and dashes, with a dash.
  static bool caracterFicha(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-'; }
  static bool esFicha(const std::string& k) {
    // "F-001" passes; "F001" has no dash and "a-b" is too short. indexar and de share this test
    // and must keep doing so, or de would look in the index for keys that were never stored there.
    return k.size() >= 5 && k.find('-') != std::string::npos && std::all_of(k.begin(), k.end(), caracterFicha);
  }
  void indexar(long n, const std::string& cuerpo) {
    size_t i = 0;
    while (i < cuerpo.size()) {
      while (i < cuerpo.size() && !caracterFicha(cuerpo[i])) ++i;
      size_t j = i;
      while (j < cuerpo.size() && caracterFicha(cuerpo[j])) ++j;
      if (j > i) {
        std::string k = cuerpo.substr(i, j - i);
        if (esFicha(k)) {
          auto& v = indice_[k];
          // A body's number is appended while that body is read, so a look at the last entry is
          // enough to list an id repeated within it once.
          if (v.empty() || v.back() != n) v.push_back(n);
        }
      }
      i = j;
    }
  }

  static bool sinClave(const Solicitud& s) {
    if (s.metodo != "POST" || s.ruta.find("on_conflict=") != std::string::npos) return false;
    // Of the function calls, this one alone counts as a write without a key; the others may
    // repeat.
    if (s.ruta.find("/rpc/") != std::string::npos) return s.ruta.find("/rpc/pos_enviar_comanda_kds") != std::string::npos;
    return s.ruta.rfind("/rest/v1/", 0) == 0 && !conId(s.cuerpo);
  }

  // A body whose every row names its own id: the table's key, so a repeat
  // finds its row instead of adding one. The body follows the request line.
  static bool conId(const std::string& cuerpo) {
    // Parsing starts at the first brace or bracket to skip the request line. Text with neither
    // counts as having no id, which leaves the write among those without a key.
    const auto inicio = cuerpo.find_first_of("{[");
    if (inicio == std::string::npos) return false;
    const json j = json::parse(cuerpo.substr(inicio), nullptr, false);
    auto tieneId = [](const json& f) {
      if (!f.is_object()) return false;
      auto it = f.find("id");
      return it != f.end() && ((it->is_string() && !it->get<std::string>().empty()) || it->is_number());
    };
    if (j.is_object()) return tieneId(j);
    // The empty test is needed because all_of is true for an empty range. Text that does not parse
    // is neither object nor array and ends here as false.
    return j.is_array() && !j.empty() && std::all_of(j.begin(), j.end(), tieneId);
  }

  std::map<long, Solicitud> solicitudes_;
  std::vector<std::pair<long, std::string>> cuerpos_;
  std::unordered_map<std::string, std::vector<long>> indice_;
};

// Keeps the tally. Both methods raise acusadas together with one other counter, so verdicts given
// here add up; findings that verificar appends itself raise their own counter alone. It holds
// references, so the Resultado and the Trazas must outlive it.
struct Cuenta_ {
  Resultado& r;
  const Trazas& t;
  void bien() {
    ++r.acusadas;
    ++r.unaVez;
  }
  // The class picks the counter, and anything but "falta" or "doble" counts as different.
  // claveTraza is separate from id because id may be a composed label that no request carries.
  void mal(const std::string& clase, const std::string& entidad, const std::string& id, const std::string& detalle,
           const std::vector<std::string>& claveTraza) {
    ++r.acusadas;
    (clase == "falta" ? r.faltan : clase == "doble" ? r.dobles : r.distintas)++;
    r.hallazgos.push_back({clase, entidad, id, detalle, t.de(claveTraza)});
  }
};

// Duplicates stay side by side in their group, so its size tells missing from double. Rows whose
// key is absent or null gather under the empty string.
std::map<std::string, std::vector<json>> agrupar(const json& filas, const char* clave) {
  std::map<std::string, std::vector<json>> g;
  for (const auto& f : filas) g[texto(f, clave)].push_back(f);
  return g;
}

}  // namespace

std::string integridad(const std::string& baseCaja) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error here, where otherwise a new empty database
  // would be made and pass the check.
  if (sqlite3_open_v2(baseCaja.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. Its message must be copied
    // before the close, and a null handle means that memory ran out.
    std::string e = db ? sqlite3_errmsg(db) : "sin memoria";
    sqlite3_close(db);
    return "no abre: " + e;
  }
  // Waits up to ten seconds for a lock held by another connection before giving up.
  sqlite3_busy_timeout(db, 10000);
  std::string r;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) r += (r.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  } else {
    r = sqlite3_errmsg(db);
  }
  // The statement goes before the connection, because sqlite3_close refuses while one is open.
  // Finalizing null, after a failed prepare, does nothing.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return r;
}

std::vector<std::string> filasSalida(const std::string& baseCaja, bool& leida, bool soloPendientes) {
  std::vector<std::string> v;
  leida = false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(baseCaja.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return v;
  }
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* s = nullptr;
  // A row with no estado counts as pending. With the parameter at 0 the last condition holds for
  // every row, so failed ones are listed as well; with 1 only the pending ones remain.
  if (sqlite3_prepare_v2(db,
                         "SELECT id, entidad, operacion, COALESCE(estado,''), COALESCE(intentos,0), "
                         "COALESCE(error_ultimo,'') FROM Sync_Outbox WHERE COALESCE(estado,'pendiente') <> 'enviado' "
                         "AND (? = 0 OR COALESCE(estado,'pendiente') = 'pendiente') ORDER BY creado_en",
                         -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(s, 1, soloPendientes ? 1 : 0);
    // Set once the query is prepared, so an empty list with leida true means that nothing is left,
    // and with false that the file or the table could not be read.
    leida = true;
    while (sqlite3_step(s) == SQLITE_ROW) {
      auto col = [&](int i) {
        const auto* p = sqlite3_column_text(s, i);
        // A NULL column gives a null pointer, from which no string may be built.
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
      };
      v.push_back(fmt::format("{} {} {} estado={} intentos={} error=\"{}\"", col(0), col(1), col(2), col(3), col(4),
                              col(5).substr(0, 200)));
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return v;
}

std::set<std::string> ventasReintentadas(const std::string& baseCaja) {
  std::set<std::string> v;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(baseCaja.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return v;
  }
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* s = nullptr;
  // Takes the id from the queued document itself, the same id_pos that verificar looks up in the
  // cloud. json_valid keeps out malformed payloads, on which json_extract would fail and end the
  // loop early; a document without the id gives NULL and is passed over.
  if (sqlite3_prepare_v2(db,
                         "SELECT json_extract(payload_json, '$.factura.id_pos') FROM Sync_Outbox "
                         "WHERE entidad = 'ventas_facturas' AND COALESCE(estado,'pendiente') IN ('pendiente','fallido') "
                         "AND COALESCE(intentos,0) > 0 AND json_valid(payload_json)",
                         -1, &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW)
      if (const auto* p = sqlite3_column_text(s, 0)) v.insert(reinterpret_cast<const char*>(p));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return v;
}

Resultado verificar(const FuentesVerificacion& f, Registro& reg) {
  Resultado r;
  const Trazas trazas(f.registroProxy, f.cuerposProxy);
  Cuenta_ c{r, trazas};
  // Held until the return, since the loops read the lists in place. The caller must not hold reg.m
  // already, as the mutex is not recursive.
  std::lock_guard g(reg.m);

  // Invoices are grouped by the till's id, but details and payments by the cloud's own invoice id.
  // Each sale must therefore find its invoice first and take fid from it.
  const auto facturas = agrupar(leerTabla(f, "ventas_facturas?select=*"), "id_pos");
  const auto detalles = agrupar(leerTabla(f, "ventas_detalles?select=*"), "factura_id");
  const auto pagos = agrupar(leerTabla(f, "ventas_pagos?select=*"), "factura_id");
  const auto anulaciones = agrupar(leerTabla(f, "anulaciones_venta?select=*"), "id");
  const auto vivas = agrupar(leerTabla(f, "pos_cuentas_abiertas?select=*"), "id");
  const json cierres = leerTabla(f, "cierres_caja?select=*");
  const auto lineasCierre = agrupar(leerTabla(f, "cierres_transacciones?select=*"), "referencia");

  for (const auto& v : reg.ventas) {
    const auto it = facturas.find(v.id);
    const size_t n = it == facturas.end() ? 0 : it->second.size();
    // With no invoice, or with several, there is no single row to compare. The sale gets one
    // verdict, and its void and debt payments are not judged.
    if (n == 0) {
      c.mal("falta", "venta", v.id, fmt::format("total {:.2f}, {} líneas", v.total, v.lineas.size()), {v.id});
      continue;
    }
    if (n > 1) {
      c.mal("doble", "venta", v.id, fmt::format("{} facturas con id_pos {}", n, v.id), {v.id});
      continue;
    }
    const json& fac = it->second.front();
    const std::string fid = texto(fac, "id");
    // Differences are gathered so that a sale gives one finding, however many of its fields
    // differ.
    std::vector<std::string> dif;
    if (!igual(numero(fac, "total"), v.total)) dif.push_back(fmt::format("total {} ≠ {:.2f}", texto(fac, "total"), v.total));
    std::vector<Linea> ls;
    if (auto d = detalles.find(fid); d != detalles.end())
      for (const auto& x : d->second) ls.push_back({"", "", numero(x, "cantidad"), numero(x, "precio_unitario")});
    if (firma(ls) != firma(v.lineas)) dif.push_back("líneas " + unir(firma(ls)) + " ≠ " + unir(firma(v.lineas)));
    // Payments: the sale's and its debt payments, unless one went unanswered.
    if (v.abonosInciertos == 0) {
      // Debt payments land among the invoice's payments: a sale paid with 10 and a later debt
      // payment of 5 must show two rows, 10.00 and 5.00.
      std::vector<PagoHecho> ps, esperados = v.pagos;
      for (const auto& a : v.abonos) esperados.push_back(a);
      if (auto p = pagos.find(fid); p != pagos.end())
        for (const auto& x : p->second) ps.push_back({texto(x, "tipo_pago"), numero(x, "monto"), ""});
      if (firma(ps) != firma(esperados)) dif.push_back("pagos " + unir(firma(ps)) + " ≠ " + unir(firma(esperados)));
      // An absent balance reads as NAN and so shows as a difference, worded "ausente".
      if (v.credito && !v.anulada && !igual(numero(fac, "saldo_pendiente"), v.saldo()))
        dif.push_back(fmt::format("saldo_pendiente {} ≠ {:.2f}", texto(fac, "saldo_pendiente").empty() ? "ausente" : texto(fac, "saldo_pendiente"), v.saldo()));
    }
    // A void that got no answer may have been carried out or not, so an inactive invoice proves
    // nothing against it.
    if (!v.anulacionIncierta && !v.anulada && texto(fac, "estado_activo") == "false") dif.push_back("inactiva sin anulación");
    if (dif.empty()) c.bien();
    else c.mal("distinto", "venta", v.id, unir(dif), {v.id, fid});

    // An acknowledged void is judged apart from its sale. It needs both its own row, stored under
    // the sale's id, and an inactive invoice.
    if (v.anulada) {
      const bool inactiva = texto(fac, "estado_activo") == "false";
      if (anulaciones.find(v.id) == anulaciones.end()) c.mal("falta", "anulación", v.id, "sin fila en anulaciones_venta", {v.id});
      else if (!inactiva) c.mal("distinto", "anulación", v.id, "la factura sigue activa", {v.id});
      else c.bien();
    }
    for (const auto& a : v.abonos) {
      // Each debt payment once among the invoice's rows of its method and amount.
      int veces = 0, esperadas = 0;
      // Equal payments cannot be told apart, so they are counted. Two debt payments and one sale
      // payment, all of 5.00 and of one type, expect three rows: two found is a loss, four a
      // double, and each of the two debt payments gets that verdict.
      for (const auto& b : v.abonos) esperadas += b.tipo == a.tipo && igual(b.monto, a.monto);
      for (const auto& b : v.pagos) esperadas += b.tipo == a.tipo && igual(b.monto, a.monto);
      if (auto p = pagos.find(fid); p != pagos.end())
        for (const auto& x : p->second) veces += texto(x, "tipo_pago") == a.tipo && igual(numero(x, "monto"), a.monto);
      const std::string id = fmt::format("{} {:.2f} de {}", a.tipo, a.monto, v.id);
      if (veces < esperadas) c.mal("falta", "abono", id, fmt::format("{} de {} filas", veces, esperadas), {v.id, fid});
      else if (veces > esperadas) c.mal("doble", "abono", id, fmt::format("{} filas, se esperaban {}", veces, esperadas), {v.id, fid});
      else c.bien();
    }
  }

  for (const auto& q : reg.cuentas) {
    // It may have been charged or not, so neither state in the cloud would be wrong; it is left
    // out of the totals.
    if (q.estado == Cuenta::Estado::Incierta) continue;
    const auto it = vivas.find(q.id);
    const size_t n = it == vivas.end() ? 0 : it->second.size();
    if (q.estado == Cuenta::Estado::Cobrada) {
      // A charged account must be gone from the cloud. When no row is left, the log still decides,
      // and copia is 0 if no copy came after the removal.
      const auto [retiro, copia] = trazas.copiaTrasRetiro(q.id);
      if (n > 0) c.mal("distinto", "cuenta", q.id, "cobrada en la caja, abierta en la nube (" + q.mesa + ")", {q.id});
      else if (copia)
        c.mal("distinto", "cuenta", q.id,
              fmt::format("cobrada; la nube tomó una copia anterior (#{}) después del retiro (#{}) ({})", copia, retiro,
                          q.mesa),
              {q.id});
      else c.bien();
      continue;
    }
    if (n == 0) {
      if (const auto rechazos = trazas.rechazosDeMesa(q.id); !rechazos.empty()) {
        // Its table was open in the cloud from another till: the row may go,
        // the cashier must hear of it. Only a refusal its notices' stream
        // was there to hear is checked.
        const OyenteAvisos* o = q.caja < static_cast<int>(f.oyentes.size()) ? f.oyentes[q.caja] : nullptr;
        bool avisado = false, oido = false;
        if (o) {
          // The quotation marks make the match exact: a notice about «12» does not serve for table
          // 1.
          for (const auto& a : o->avisos()) avisado = avisado || a.texto.find("«" + q.mesa + "»") != std::string::npos;
          for (long m : rechazos) oido = oido || o->escuchaba(static_cast<uint64_t>(m), 50);
        }
        // A notice that names the table settles it. With neither a notice nor a listener that was
        // there for a refusal, the account gets no verdict and stays out of the totals.
        if (avisado) c.bien();
        else if (oido)
          c.mal("falta", "aviso", q.id,
                fmt::format("la nube rechazó la cuenta ({} abierta en otra caja, #{}) y el cajero no fue avisado", q.mesa,
                            rechazos.front()),
                {q.id});
        continue;
      }
      c.mal("falta", "cuenta", q.id, "abierta en la caja (" + q.mesa + "), ausente de pos_cuentas_abiertas", {q.id});
    } else if (n > 1) c.mal("doble", "cuenta", q.id, fmt::format("{} filas", n), {q.id});
    else if (!igual(numero(it->second.front(), "total"), q.total))
      c.mal("distinto", "cuenta", q.id, fmt::format("total {} ≠ {:.2f}", texto(it->second.front(), "total"), q.total), {q.id});
    else c.bien();
  }

  for (const auto& q : reg.cuadres) {
    const std::string id = fmt::format("cuadre {} (efectivo {:.2f})", q.numero, q.efectivoUsd);
    int cabeceras = 0;
    // The cash amount is unique to each count, so it identifies the header, and two matches mean a
    // double one.
    for (const auto& x : cierres) cabeceras += igual(numero(x, "real_efectivo_usd"), q.efectivoUsd);
    std::vector<std::string> dif;
    // Header and lines share one verdict, in which missing outranks double and double outranks a
    // different amount. One header with a line found twice and another not found is reported as
    // missing, and the detail names both lines.
    bool falta = cabeceras == 0, doble = cabeceras > 1;
    for (const auto& l : q.lineas) {
      const auto it = lineasCierre.find(l.referencia);
      const size_t n = it == lineasCierre.end() ? 0 : it->second.size();
      if (n == 0) falta = true;
      if (n > 1) doble = true;
      if (n != 1) dif.push_back(fmt::format("{}: {} filas", l.referencia, n));
      else if (!igual(numero(it->second.front(), "monto"), l.monto)) dif.push_back(l.referencia + ": monto distinto");
    }
    const std::string detalle = fmt::format("{} cabeceras; {}", cabeceras, unir(dif));
    // The header carries the count's cash; the lines their references.
    const std::vector<std::string> clave = {q.lineas[0].referencia, q.lineas[1].referencia,
                                            fmt::format("\"real_efectivo_usd\":{}", q.efectivoUsd),
                                            fmt::format("\"real_efectivo_usd\":{:.1f}", q.efectivoUsd)};
    if (falta) c.mal("falta", "cuadre", id, detalle, clave);
    else if (doble) c.mal("doble", "cuadre", id, detalle, clave);
    else if (!dif.empty()) c.mal("distinto", "cuadre", id, detalle, clave);
    else c.bien();
  }

  // Copied because f is const and the trace is filled in here. These raise faltan but not
  // acusadas.
  for (auto h : f.previos) {
    ++r.faltan;
    // The id reads "table id", so the text after the first blank is the key: "ventas_facturas
    // A-0001" searches for A-0001.
    if (h.traza.empty()) h.traza = trazas.de({h.id.substr(h.id.find(' ') + 1)});
    r.hallazgos.push_back(std::move(h));
  }

  // A repeated write belongs to no recorded entity, so it raises dobles alone, and its trace is
  // the pair of requests.
  for (const auto& [n, m] : trazas.reenvios()) {
    ++r.dobles;
    r.hallazgos.push_back({"doble", "reenvío", fmt::format("#{} → #{}", n, m),
                           "la misma escritura sin clave salió otra vez por otra conexión tras perder la respuesta",
                           trazas.una(n) + "; " + trazas.una(m)});
  }

  for (const auto& [nombre, base] : f.bases) {
    bool leida = false;
    for (auto& fila : filasSalida(base, leida)) r.salidaRestante.push_back(nombre + ": " + fila);
    // Without this entry an outbox that could not be read would look like an empty one, and
    // Resultado::bien could return true.
    if (!leida) r.salidaRestante.push_back(nombre + ": no se pudo leer Sync_Outbox");
  }
  return r;
}

std::optional<FilasGuardadas> filasGuardadas(const std::string& nubeUrl, const std::string& nubeClave) {
  FilasGuardadas g;
  // Invoices by the till's id, which the proxy's log carries.
  for (const char* tabla : {"ventas_facturas", "anulaciones_venta", "cierres_caja", "cierres_transacciones"}) {
    const char* clave = std::string_view(tabla) == "ventas_facturas" ? "id_pos" : "id";
    const auto r = pedir("GET", nubeUrl + "/rest/v1/" + tabla + "?select=" + clave,
                         {"apikey: " + nubeClave, "Authorization: Bearer " + nubeClave}, "", std::chrono::seconds(60));
    // Created before the status is looked at, so a table answered with 404 still has an entry, an
    // empty one.
    auto& ids = g[tabla];
    if (r.estado == 404) continue;  // a table the cloud does not know holds nothing
    const json filas = json::parse(r.cuerpo, nullptr, false);
    // One unreadable table discards the whole snapshot. A partial one, used as the later state,
    // would make perdidas report that table's ids as lost.
    if (r.estado != 200 || !filas.is_array()) return std::nullopt;
    for (const auto& f : filas) ids.insert(texto(f, clave));
  }
  return g;
}

// Looks one way: with A-1 and A-2 before and A-2 and A-3 after, A-1 is reported and the new A-3 is
// not. A table that despues lacks altogether loses all its ids.
std::vector<std::string> perdidas(const FilasGuardadas& antes, const FilasGuardadas& despues) {
  std::vector<std::string> v;
  for (const auto& [tabla, ids] : antes) {
    const auto it = despues.find(tabla);
    for (const auto& id : ids)
      if (it == despues.end() || !it->second.contains(id)) v.push_back(tabla + " " + id);
  }
  return v;
}

}  // namespace campana
