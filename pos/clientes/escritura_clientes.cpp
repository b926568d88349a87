// The customer writers. Each runs its local statement and its cloud row in
// one transaction: a row that cannot be queued undoes the change, so the
// cloud never misses one that the till keeps.
#include <string_view>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "platform/aleatorio.h"
#include "pos/base_datos_pos.h"
#include "pos/clientes/clientes.h"
#include "pos/clientes/cola_clientes.h"
#include "pos/clientes/documento.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kListaActiva = "SELECT COUNT(*) FROM Listas_Precios WHERE id = ? AND estado_activo = 1";
// The list is bound before the customer. Clearing stores an empty text, which the searches read
// the same as NULL because they COALESCE the column.
constexpr std::string_view kFijarLista = "UPDATE Clientes SET lista_precio_id = ? WHERE id = ?";
// Unlike kCompletar, this lets a blank document or phone replace the stored one.
constexpr std::string_view kActualizar = "UPDATE Clientes SET nombre = ?, rif_cedula = ?, telefono = ? WHERE id = ?";
// No order is given, so among customers of the same name the one returned is not fixed.
constexpr std::string_view kPorNombre = "SELECT id FROM Clientes WHERE TRIM(LOWER(nombre)) = TRIM(LOWER(?)) LIMIT 1";
constexpr std::string_view kCrear = "INSERT INTO Clientes (id, nombre, rif_cedula, telefono) VALUES (?, ?, ?, ?)";
// The name always; phone and document only by a value that is not blank.
constexpr std::string_view kCompletar = R"(UPDATE Clientes SET nombre = ?,
  telefono = CASE WHEN ? != '' THEN ? ELSE telefono END,
  rif_cedula = CASE WHEN ? != '' THEN ? ELSE rif_cedula END
WHERE id = ?)";
constexpr std::string_view kLeerGuardado =
    "SELECT nombre, COALESCE(rif_cedula, ''), COALESCE(telefono, '') FROM Clientes WHERE id = ?";

// Starts the transaction a writer works in. The caller has to reach confirmar() for its changes to
// stay; each early return before that gives them up.
Resultado<bd::Transaccion> abrir(App& app) {
  auto pool = baseDatos(app);
  if (!pool) return fallo(pool.error());
  auto& db = *pool;
  return db->transaccion();
}

// The id of the customer that `documento` (or, without one, `nombre`) names.
Resultado<std::optional<std::string>> buscarExistente(bd::Enlace& tx, const std::string& documento,
                                                      const std::string& nombre) {
  // Built once, on the first call, since the conditions come from documento.h and do not change.
  static const std::string kExacto = "SELECT id FROM Clientes WHERE " + std::string(kDocumentoExacto) + " LIMIT 1";
  static const std::string kODigitos =
      "SELECT id FROM Clientes WHERE " + std::string(kDocumentoODigitos) + " LIMIT 1";
  // Stays empty when no row matches, which tells "not found" apart from a failed query.
  std::optional<std::string> id;
  auto leer = [&](const bd::Fila& f) { id = f.texto(0); };
  Resultado<bool> r;
  // The name counts only when there is no document; an unknown document is not retried by name.
  // "V-12" has 2 digits and is matched exactly, while "V-12.345.678" gives "12345678" and also
  // finds a customer stored as "12345678". `d` is still in scope in the last branch.
  if (documento.empty()) {
    r = tx.consultarFila(kPorNombre, {nombre}, leer);
  } else if (const std::string d = digitosDe(documento); d.size() < kDigitosParaDocumento) {
    r = tx.consultarFila(kExacto, {documento}, leer);
  } else {
    r = tx.consultarFila(kODigitos, {documento, d}, leer);
  }
  if (!r) return fallo(r.error());
  return id;
}

}  // namespace

Resultado<void> AsignarListaPrecioCliente(App& app, const std::string& clienteId, const std::string& listaId) {
  const std::string cliente = nube::recortar(clienteId);
  const std::string lista = nube::recortar(listaId);
  if (cliente.empty())
    return fallo("Selecciona un cliente válido antes de asignar una tarifa.", TipoError::Validacion);
  auto tx = abrir(app);
  if (!tx) return fallo(tx.error());

  // An empty list means "clear", so there is nothing to check. Otherwise the list is checked in
  // the same transaction as the update.
  if (!lista.empty()) {
    int64_t activas = 0;
    auto r = tx->consultarFila(kListaActiva, {lista}, [&](const bd::Fila& f) { activas = f.entero(0); });
    if (!r || activas == 0) return fallo("La lista de precios seleccionada no está activa.", TipoError::Validacion);
  }
  auto n = tx->ejecutar(kFijarLista, {lista, cliente});
  if (!n) return fallo(n.error());
  // SQLite counts the rows matched, not those whose value differs, so assigning the same list
  // again still gives 1 and 0 means the id is unknown. Returning here keeps an unknown customer
  // out of the outbox.
  if (*n == 0) return fallo("Cliente no encontrado en la base de datos local.", TipoError::NoEncontrado);

  auto empresa = empresaDeConfiguracion(*tx);
  if (!empresa) return fallo(empresa.error());
  if (!empresa->empty())
    if (auto r = encolarListaCliente(*tx, *empresa, cliente, lista); !r) return fallo(r.error());
  return tx->confirmar();
}

Resultado<void> ActualizarCliente(App& app, const std::string& id, const std::string& rifCedula,
                                  const std::string& nombre, const std::string& telefono) {
  // Trimmed before the check below, so an id or name of blanks is refused like an empty one.
  const std::string cid = nube::recortar(id), doc = nube::recortar(rifCedula), nom = nube::recortar(nombre),
                    tel = nube::recortar(telefono);
  if (cid.empty() || nom.empty()) return fallo("id y nombre son requeridos", TipoError::Validacion);
  auto tx = abrir(app);
  if (!tx) return fallo(tx.error());

  auto actualizadas = tx->ejecutar(kActualizar, {nom, doc, tel, cid});
  if (!actualizadas) return fallo(actualizadas.error());
  // An upsert for an unknown id would create the customer in the cloud.
  if (*actualizadas == 0) return fallo("cliente desconocido: " + cid, TipoError::NoEncontrado);
  // The update overwrote all three fields, so the values in hand are what the row now holds and
  // can be queued without reading it back.
  auto empresa = empresaDeConfiguracion(*tx);
  if (!empresa) return fallo(empresa.error());
  if (!empresa->empty())
    if (auto r = encolarClienteUpsert(*tx, *empresa, cid, nom, doc, tel); !r) return fallo(r.error());
  return tx->confirmar();
}

Resultado<std::string> GuardarClienteLocal(App& app, const std::string& rifCedula, const std::string& nombre,
                                           const std::string& telefono) {
  const std::string doc = nube::recortar(rifCedula), nom = nube::recortar(nombre), tel = nube::recortar(telefono);
  // Leaves before a transaction is opened; the caller recognises this case by the empty id.
  if (nom.empty()) return std::string{};
  auto tx = abrir(app);
  if (!tx) return fallo(tx.error());

  auto existente = buscarExistente(*tx, doc, nom);
  if (!existente) return fallo(existente.error());
  std::string id;
  if (*existente) {
    id = **existente;
    // Phone and document are each bound twice, once for the blank test and once as the new value,
    // so the order here must follow the placeholders of kCompletar.
    if (auto r = tx->ejecutar(kCompletar, {nom, tel, tel, doc, doc, id}); !r) return fallo(r.error());
  } else {
    // The new id serves both the local row and the cloud's upsert.
    id = nuevoUUID();
    if (auto r = tx->ejecutar(kCrear, {id, nom, doc, tel}); !r) return fallo(r.error());
  }

  auto empresa = empresaDeConfiguracion(*tx);
  if (!empresa) return fallo(empresa.error());
  if (!empresa->empty()) {
    // The cloud gets what the till now holds: a blank phone or document
    // sent as given would blank the cloud's copy, and the next pull ours.
    std::string gNombre, gDoc, gTel;
    // Read through the same transaction, which already sees the uncommitted write. With "0414"
    // stored and a blank phone given, the cloud is sent "0414".
    auto r = tx->consultarFila(kLeerGuardado, {id}, [&](const bd::Fila& f) {
      gNombre = f.texto(0), gDoc = f.texto(1), gTel = f.texto(2);
    });
    if (!r) return fallo(r.error());
    if (auto q = encolarClienteUpsert(*tx, *empresa, id, gNombre, gDoc, gTel); !q) return fallo(q.error());
  }
  // The id is handed out only after the commit, so a caller never holds one for a customer that
  // was not saved.
  if (auto r = tx->confirmar(); !r) return fallo(r.error());
  return id;
}

}  // namespace tarvo::pos
