/*
 * Splits the customer text a waiter typed into name, document and phone, and finds the local
 * customer a document belongs to. The split works on fixed markers and needs no database. The
 * search picks one of two comparisons by how many digits the document has, and gives an empty id
 * both for no match and for no database.
 */
#include "waiter/manejadores/cliente_mesero.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/texto/minusculas.h"
#include "platform/texto.h"

namespace tarvo::waiter {

namespace {

constexpr std::string_view kDocumento = " - CI/NIT: ";
constexpr std::string_view kTelefono = " - Tel: ";

// The stored document is cleaned the two ways a typed one is written; the
// digits are bound, never written into the statement.
constexpr std::string_view kPorDigitos =
    "SELECT id FROM Clientes WHERE "
    "REPLACE(REPLACE(REPLACE(REPLACE(LOWER(TRIM(rif_cedula)), 'v-', ''), 'j-', ''), '.', ''), ' ', '') = ? "
    "OR REPLACE(REPLACE(REPLACE(REPLACE(LOWER(TRIM(rif_cedula)), 'e-', ''), 'p-', ''), '.', ''), ' ', '') = ? "
    "LIMIT 1";
constexpr std::string_view kConDocumento = "SELECT id, rif_cedula FROM Clientes WHERE IFNULL(rif_cedula, '') <> ''";

}  // namespace

ClienteMesero leerClienteMesero(std::string_view clienteNombre) {
  const std::string texto = recortar(clienteNombre);
  ClienteMesero c;
  if (texto.empty()) return c;
  // The document marker is looked for first, so a phone written after it is cut from the document
  // and not left in the name.
  if (auto i = texto.find(kDocumento); i != std::string::npos) {
    c.nombre = texto.substr(0, i);
    const std::string resto = recortar(std::string_view(texto).substr(i + kDocumento.size()));
    if (auto t = resto.find(kTelefono); t != std::string::npos) {
      c.documento = resto.substr(0, t);
      c.telefono = resto.substr(t + kTelefono.size());
    } else {
      c.documento = resto;
    }
  } else if (auto t = texto.find(kTelefono); t != std::string::npos) {
    c.nombre = texto.substr(0, t);
    c.telefono = texto.substr(t + kTelefono.size());
  } else {
    c.nombre = texto;
  }
  // A repeated phone marker keeps only the first phone: "555 - Tel: 777" becomes "555".
  for (auto t = c.telefono.find(kTelefono); t != std::string::npos; t = c.telefono.find(kTelefono))
    c.telefono.resize(t);
  // Covers a phone typed before the document: "Ana - Tel: 555 - CI/NIT: 123" first gives the name
  // "Ana - Tel: 555", which is split here into "Ana" and "555". A phone already found is kept.
  for (auto t = c.nombre.find(kTelefono); t != std::string::npos; t = c.nombre.find(kTelefono)) {
    if (c.telefono.empty()) c.telefono = c.nombre.substr(t + kTelefono.size());
    c.nombre.resize(t);
  }
  c.nombre = recortar(c.nombre);
  c.documento = recortar(c.documento);
  c.telefono = recortar(c.telefono);
  return c;
}

std::string buscarClientePorCedulaExacta(App& app, std::string_view documento) {
  const std::string doc = recortar(documento);
  std::string digitos;
  for (char ch : doc)
    if (ch >= '0' && ch <= '9') digitos.push_back(ch);
  auto db = app.db();
  if (!db || doc.empty()) return {};
  std::string id;
  // "V-12.345.678" is reduced to 12345678 and bound twice, once for each pair of prefixes the
  // statement strips.
  if (digitos.size() >= 4) {
    (void)db->consultarFila(kPorDigitos, {digitos, digitos}, [&](const bd::Fila& f) { id = f.texto(0); });
    return id;
  }
  // A short document is compared as text, in Unicode lower case.
  const std::string buscado = minusculasUnicode(doc);
  (void)db->consultar(kConDocumento, {}, [&](const bd::Fila& f) {
    // The first match wins; later rows are still read but cannot replace it.
    if (id.empty() && minusculasUnicode(recortar(f.texto(1))) == buscado) id = f.texto(0);
  });
  return id;
}

}  // namespace tarvo::waiter
