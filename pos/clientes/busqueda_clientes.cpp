// The two customer reads: the search as the cashier types, and the lookup by
// document.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "core/texto/minusculas.h"
#include "pos/base_datos_pos.h"
#include "pos/clientes/clientes.h"
#include "pos/clientes/documento.h"
#include "pos/clientes/texto_busqueda.h"

namespace tarvo::pos {

namespace {

// Every customer in table order. The order the search shows (those with a
// document first, each group by name) is applied to the matches alone: the
// cashier's query usually matches a few rows, and sorting the whole table
// on every keystroke would cost more than the rest of the search.
constexpr std::string_view kTodos = R"(SELECT id, nombre, COALESCE(rif_cedula, ''), COALESCE(telefono, ''),
  COALESCE(lista_precio_id, '')
FROM Clientes)";

constexpr std::size_t kMaxResultados = 15;

bool contiene(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

struct Coincidencia {
  bool sinDocumento;   // as stored: a document of blanks still counts
  std::string nombre;  // as stored, compared byte by byte as SQLite's BINARY
  bool prefijo;
  ClientePOS cliente;
};

}  // namespace

Resultado<std::vector<ClientePOS>> BuscarClientes(App& app, const std::string& consulta) {
  const std::string q = nube::recortar(consulta);
  if (q.size() < 2) return std::vector<ClientePOS>{};
  auto pool = baseDatos(app);
  if (!pool) return fallo(pool.error());
  auto& db = *pool;

  const std::string nq = normalizarTextoBusqueda(q);
  const std::string digitos = digitosDe(q);
  const bool digitosContienen = digitos.size() > 2;
  const bool digitosEmpiezan = digitos.size() >= 3;

  std::vector<Coincidencia> coincidencias;
  std::string nombre, doc, tel;  // folded, reused from row to row
  auto r = db->consultar(kTodos, {}, [&](const bd::Fila& f) {
    std::string nombreLeido = f.texto(1), docLeido = f.texto(2), telLeido = f.texto(3);
    normalizarTextoBusqueda(nombreLeido, nombre);
    normalizarTextoBusqueda(docLeido, doc);
    normalizarTextoBusqueda(telLeido, tel);
    const bool coincide = contiene(nombre, nq) || contiene(doc, nq) || (digitosContienen && contiene(doc, digitos)) ||
                          contiene(tel, nq) || (digitosContienen && contiene(tel, digitos));
    if (!coincide) return;
    const bool prefijo =
        nombre.starts_with(nq) || doc.starts_with(nq) || (digitosEmpiezan && doc.starts_with(digitos));
    ClientePOS c{f.texto(0), nube::recortar(nombreLeido), nube::recortar(docLeido), nube::recortar(telLeido),
                 nube::recortar(f.texto(4))};
    coincidencias.push_back({docLeido.empty(), std::move(nombreLeido), prefijo, std::move(c)});
  });
  if (!r) return fallo(r.error());

  std::stable_sort(coincidencias.begin(), coincidencias.end(), [](const Coincidencia& a, const Coincidencia& b) {
    if (a.sinDocumento != b.sinDocumento) return b.sinDocumento;
    return a.nombre < b.nombre;
  });
  // In that order: the first of a name and document is kept, and 15 prefix
  // matches end the list.
  std::vector<ClientePOS> prefijos, otros;
  std::unordered_set<std::string> vistos;
  for (auto& m : coincidencias) {
    if (prefijos.size() >= kMaxResultados) break;
    if (!vistos.insert(mayusculasUnicode(m.cliente.nombre) + "|" + m.cliente.rif_cedula).second) continue;
    (m.prefijo ? prefijos : otros).push_back(std::move(m.cliente));
  }
  for (auto& c : otros) {
    if (prefijos.size() >= kMaxResultados) break;
    prefijos.push_back(std::move(c));
  }
  return prefijos;
}

Resultado<std::optional<ClientePOS>> BuscarClienteCedula(App& app, const std::string& documento) {
  const std::string doc = nube::recortar(documento);
  if (doc.empty()) return std::optional<ClientePOS>{};
  auto pool = baseDatos(app);
  if (!pool) return fallo(pool.error());
  auto& db = *pool;

  static const std::string kColumnas =
      "SELECT id, nombre, COALESCE(telefono, ''), COALESCE(rif_cedula, ''), COALESCE(lista_precio_id, '') "
      "FROM Clientes WHERE ";
  static const std::string kExacto = kColumnas + std::string(kDocumentoExacto) + " LIMIT 1";
  static const std::string kODigitos = kColumnas + std::string(kDocumentoODigitos) + " LIMIT 1";

  std::optional<ClientePOS> hallado;
  auto leer = [&](const bd::Fila& f) {
    std::string guardado = f.texto(3);
    hallado = ClientePOS{f.texto(0), f.texto(1), guardado.empty() ? doc : guardado, f.texto(2),
                         nube::recortar(f.texto(4))};
  };
  const std::string digitos = digitosDe(doc);
  auto r = digitos.size() < kDigitosParaDocumento ? db->consultarFila(kExacto, {doc}, leer)
                                                   : db->consultarFila(kODigitos, {doc, digitos}, leer);
  if (!r) return fallo(r.error());
  return hallado;
}

}  // namespace tarvo::pos
