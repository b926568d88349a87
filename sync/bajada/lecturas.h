#pragma once
// The pull's cloud reads, one after the other on the pull's client and
// token, each answer decoded before anything is written.
#include <optional>
#include <string>
#include <vector>

#include "core/nube/lectura.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"
#include "sync/bajada/registros.h"

namespace tarvo::sync::bajada {

struct PlanBajada {
  std::string base;     // supabase_url, without trailing "/"
  std::string empresa;  // as configured; escaped when placed
  std::string sede;     // as configured; escaped when placed
  std::string marca;    // watermark, already escaped; empty on a full pull
};

// Absent: the read failed, was not made, or did not decode.
struct LecturasBajada {
  std::optional<std::vector<EmpresaNube>> empresas;           // company read
  std::optional<std::vector<SedeNube>> sedes;                 // branch read, real branch only
  std::optional<std::vector<CuentaBancariaNube>> cuentas;     // bank-accounts read
  std::optional<std::vector<CategoriaNube>> categorias;       // categories read
  std::optional<std::vector<SupabaseProduct>> productos;      // products read
  std::optional<std::vector<ProductoSedeNube>> productosSede; // branch-products read, full pull only
  std::optional<std::vector<ClienteNube>> clientes;           // customers read
  std::optional<std::vector<PerfilNube>> perfiles;            // profiles read
  std::optional<std::vector<SupabaseListaPrecio>> listas;     // price-lists read
  std::optional<std::vector<SupabaseProductoPrecio>> precios; // prices read
  // The price table is replaced: the price-lists read decoded and either named no list or the prices read
  // decoded too.
  bool preciosReemplazables = false;
};

// Not empty, and neither of the two placeholders of an unlinked till.
bool esSedeReal(const std::string& sede);

// The members of an `in.(...)` filter: ids of letters, digits, "-", "_" and
// "." as they are; any other id double-quoted (with " and \ escaped) and
// then escaped for the query, so that no id can add a member or a filter.
std::string miembrosIn(const std::vector<std::string>& ids);

// The ten reads in order. Only a failed products read stops, with its error;
// nothing after it is then read.
Resultado<LecturasBajada> leerBajada(http::Cliente& cliente, std::string& token, const nube::LecturaNube& acceso,
                                     const PlanBajada& plan);

}  // namespace tarvo::sync::bajada
