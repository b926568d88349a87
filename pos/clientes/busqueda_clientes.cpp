// The two customer reads: the search as the cashier types, and the lookup by
// document.
#include <string_view>
#include <unordered_set>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "pos/clientes/clientes.h"
#include "pos/clientes/documento.h"
#include "pos/clientes/texto_busqueda.h"

namespace tarvo::pos {

namespace {

// Customers with a document first, each group by name.
constexpr std::string_view kTodos = R"(SELECT id, nombre, COALESCE(rif_cedula, ''), COALESCE(telefono, ''),
  COALESCE(lista_precio_id, '')
FROM Clientes
ORDER BY CASE WHEN rif_cedula IS NOT NULL AND rif_cedula != '' THEN 0 ELSE 1 END, nombre ASC)";

constexpr std::size_t kMaxResultados = 15;

Error sinBaseDatos() { return Error{"la base de datos no está abierta", TipoError::Cerrado}; }

bool contiene(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

}  // namespace

Resultado<std::vector<ClientePOS>> BuscarClientes(App& app, const std::string& consulta) {
  const std::string q = nube::recortar(consulta);
  if (q.size() < 2) return std::vector<ClientePOS>{};
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());

  const std::string nq = normalizarTextoBusqueda(q);
  const std::string digitos = digitosDe(q);
  const bool digitosContienen = digitos.size() > 2;
  const bool digitosEmpiezan = digitos.size() >= 3;

  std::vector<ClientePOS> prefijos, otros;
  std::unordered_set<std::string> vistos;
  auto r = db->consultar(kTodos, {}, [&](const bd::Fila& f) {
    if (prefijos.size() >= kMaxResultados) return;
    ClientePOS c{f.texto(0), nube::recortar(f.texto(1)), nube::recortar(f.texto(2)), nube::recortar(f.texto(3)),
                 nube::recortar(f.texto(4))};
    const std::string nombre = normalizarTextoBusqueda(c.nombre);
    const std::string doc = normalizarTextoBusqueda(c.rif_cedula);
    const std::string tel = normalizarTextoBusqueda(c.telefono);
    const bool coincide = contiene(nombre, nq) || contiene(doc, nq) || (digitosContienen && contiene(doc, digitos)) ||
                          contiene(tel, nq) || (digitosContienen && contiene(tel, digitos));
    if (!coincide) return;
    if (!vistos.insert(mayusculasUnicode(c.nombre) + "|" + c.rif_cedula).second) return;
    const bool prefijo =
        nombre.starts_with(nq) || doc.starts_with(nq) || (digitosEmpiezan && doc.starts_with(digitos));
    (prefijo ? prefijos : otros).push_back(std::move(c));
  });
  if (!r) return fallo(r.error());

  for (auto& c : otros) {
    if (prefijos.size() >= kMaxResultados) break;
    prefijos.push_back(std::move(c));
  }
  return prefijos;
}

Resultado<std::optional<ClientePOS>> BuscarClienteCedula(App& app, const std::string& documento) {
  const std::string doc = nube::recortar(documento);
  if (doc.empty()) return std::optional<ClientePOS>{};
  auto db = app.db();
  if (!db) return fallo(sinBaseDatos());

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
