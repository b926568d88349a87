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

namespace tarvo::bajada {

struct PlanBajada {
  std::string base;     // supabase_url, without trailing "/"
  std::string empresa;  // as configured; escaped when placed
  std::string sede;     // as configured; escaped when placed
  std::string marca;    // watermark, already escaped; empty on a full pull
};

// Absent: the read failed, was not made, or did not decode.
struct LecturasBajada {
  std::optional<std::vector<EmpresaNube>> empresas;           // R1
  std::optional<std::vector<SedeNube>> sedes;                 // R2, real branch only
  std::optional<std::vector<CuentaBancariaNube>> cuentas;     // R3
  std::optional<std::vector<CategoriaNube>> categorias;       // R4
  std::optional<std::vector<SupabaseProduct>> productos;      // R5
  std::optional<std::vector<ProductoSedeNube>> productosSede; // R6, full pull only
  std::optional<std::vector<ClienteNube>> clientes;           // R7
  std::optional<std::vector<PerfilNube>> perfiles;            // R8
  std::optional<std::vector<SupabaseListaPrecio>> listas;     // R9
  std::optional<std::vector<SupabaseProductoPrecio>> precios; // R10
  // The price table is replaced: R9 decoded and either named no list or R10
  // decoded too.
  bool preciosReemplazables = false;
};

// Not empty, and neither of the two placeholders of an unlinked till.
bool esSedeReal(const std::string& sede);

// The members of an `in.(...)` filter: ids of letters, digits, "-", "_" and
// "." as they are; any other id double-quoted (with " and \ escaped) and
// then escaped for the query, so that no id can add a member or a filter.
std::string miembrosIn(const std::vector<std::string>& ids);

// R1 to R10 in order. Only a failed product read (R5) stops, with its error;
// nothing after it is then read.
Resultado<LecturasBajada> leerBajada(http::Cliente& cliente, std::string& token, const nube::LecturaNube& acceso,
                                     const PlanBajada& plan);

}  // namespace tarvo::bajada
