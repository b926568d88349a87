/*
 * Writes the closing mode, the company settings and the payment methods through the transaction it
 * is given. Only the first row of an answer counts, and an absent or empty answer writes nothing.
 * Methods are all switched off first and the listed ones then upserted as active, so one dropped
 * from the cloud's list keeps its row but stays inactive. What the company's catalogue leaves out
 * about a method is derived from its name.
 */
#include "sync/bajada/empresa_metodos.h"

#include <algorithm>
#include <cctype>

#include "core/nube/destino.h"
#include "core/texto/minusculas.h"

namespace tarvo::sync::bajada {

namespace {

constexpr const char* kModoCierre = "UPDATE Configuracion_Local SET modo_cierre = ? WHERE id = 1";

// An empty cloud zone keeps the stored one.
constexpr const char* kAjustesEmpresa = R"(UPDATE Configuracion_Local
SET zona_horaria = COALESCE(NULLIF(?, ''), zona_horaria, 'America/Caracas'),
    nombre_local = ?, moneda_principal = ?, modo_operacion = ?
WHERE id = 1)";

constexpr const char* kApagarMetodos = "UPDATE Metodos_Pago SET activo = 0";

constexpr const char* kGuardarMetodo = R"(INSERT INTO Metodos_Pago (id, nombre, sede_id, requiere_banco, canal, activo)
VALUES (?, ?, ?, ?, ?, 1)
ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, sede_id = excluded.sede_id,
  requiere_banco = excluded.requiere_banco, canal = excluded.canal, activo = 1)";

bool contiene(const std::string& s, std::initializer_list<const char*> partes) {
  return std::any_of(partes.begin(), partes.end(), [&](const char* p) { return s.find(p) != std::string::npos; });
}

// Null means "no entry", which keeps a stored false apart from a missing flag. The pointer looks
// into the map, so it is good only while that map lives.
template <class M>
const typename M::mapped_type* entrada(const M& m, const std::string& k) {
  auto it = m.find(k);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

MetodoDerivado derivarMetodo(const std::string& nombre) {
  const std::string n = minusculasUnicode(nombre);
  MetodoDerivado d;
  d.requiereBanco = contiene(n, {"punto", "pos", "tarjeta", "movil", "móvil", "zelle", "transferencia", "binance"});
  // The first match wins, so order decides for names with several words: "Transferencia Móvil"
  // gets PAGO_MOVIL, because "móvil" is tested before "transf".
  if (contiene(n, {"movil", "móvil"}))
    d.canal = "PAGO_MOVIL";
  else if (contiene(n, {"punto", "pos", "tarjeta"}))
    d.canal = "PUNTO";
  else if (contiene(n, {"zelle"}))
    d.canal = "ZELLE";
  else if (contiene(n, {"binance", "usdt"}))
    d.canal = "BINANCE";
  else if (contiene(n, {"transf", "banco"}))
    d.canal = "TRANSFERENCIA";
  else
    d.canal = "OTRO";
  return d;
}

void escribirModoCierre(bd::Enlace& tx, const std::optional<std::vector<SedeNube>>& sedes) {
  if (!sedes || sedes->empty()) return;
  std::string modo = nube::recortar(sedes->front().modo_cierre);
  // The cast to unsigned char matters: toupper is undefined for negative values, which bytes of
  // accented letters can be. "general" becomes GENERAL; whatever else arrives, empty text
  // included, ends as TURNOS.
  std::transform(modo.begin(), modo.end(), modo.begin(), [](unsigned char c) { return std::toupper(c); });
  (void)tx.ejecutar(kModoCierre, {modo == "GENERAL" ? "GENERAL" : "TURNOS"});
}

int escribirEmpresaYMetodos(bd::Enlace& tx, const std::optional<std::vector<EmpresaNube>>& empresas) {
  if (!empresas || empresas->empty()) return 0;
  const EmpresaNube& e = empresas->front();
  (void)tx.ejecutar(kAjustesEmpresa, {e.zona_horaria, e.nombre_comercial, e.moneda, e.rubro});
  (void)tx.ejecutar(kApagarMetodos);
  int n = 0;
  for (const auto& nombre : e.metodos_pago) {
    ++n;
    const MetodoDerivado d = derivarMetodo(nombre);
    const std::string* sede = entrada(e.metodos_sedes, nombre);
    // An explicit false beats the derived flag: "Zelle" with a false entry is stored as needing no
    // bank. An empty channel, in contrast, counts as missing.
    const bool* banco = entrada(e.metodos_requiere_banco, nombre);
    const std::string* canal = entrada(e.metodos_canales, nombre);
    (void)tx.ejecutar(kGuardarMetodo, {"mp_" + nombre, nombre, sede ? *sede : std::string(),
                                       banco ? *banco : d.requiereBanco,
                                       canal && !canal->empty() ? *canal : d.canal});
  }
  return n;
}

}  // namespace tarvo::sync::bajada
