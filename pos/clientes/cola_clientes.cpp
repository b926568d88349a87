#include "pos/clientes/cola_clientes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>

#include "core/nube/destino.h"
#include "platform/aleatorio.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kLeerEmpresa = "SELECT IFNULL(empresa_id, '') FROM Configuracion_Local WHERE id = 1";
constexpr std::string_view kInsertarOutbox =
    "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, ?, ?, ?)";

// Text from the database may hold bytes that are not UTF-8; they must not
// stop the row from being queued.
std::string aTexto(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Resultado<void> insertar(bd::Enlace& tx, const std::string& id, const std::string& entidad, const char* operacion,
                         const nlohmann::ordered_json& payload) {
  auto r = tx.ejecutar(kInsertarOutbox, {id, entidad, operacion, aTexto(payload)});
  if (!r) return fallo(r.error());
  return {};
}

}  // namespace

Resultado<std::string> empresaDeConfiguracion(bd::Enlace& tx) {
  std::string empresa;
  auto r = tx.consultarFila(kLeerEmpresa, {}, [&](const bd::Fila& f) { empresa = f.texto(0); });
  if (!r) return fallo(r.error());
  return nube::recortar(empresa);
}

Resultado<void> encolarClienteUpsert(bd::Enlace& tx, std::string_view empresaId, std::string_view id,
                                     std::string_view nombre, std::string_view rifCedula, std::string_view telefono) {
  nlohmann::ordered_json p;
  p["id"] = id;
  p["id_pos"] = id;
  p["nombre"] = nombre;
  p["rif_cedula"] = rifCedula;
  p["telefono"] = telefono;
  p["empresa_id"] = empresaId;
  return insertar(tx, nuevoUUID(), "clientes", "UPSERT", p);
}

Resultado<void> encolarListaCliente(bd::Enlace& tx, std::string_view empresaId, std::string_view clienteId,
                                    std::string_view listaId) {
  nlohmann::ordered_json p;
  if (listaId.empty()) {
    p["lista_precio_id"] = nullptr;
  } else {
    p["lista_precio_id"] = listaId;
  }
  const std::string cliente = nube::escaparConsulta(clienteId);
  const std::string entidad =
      fmt::format("clientes?or=(id.eq.{0},id_pos.eq.{0})&empresa_id=eq.{1}", cliente, nube::escaparConsulta(empresaId));
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return insertar(tx, fmt::format("cli_lista_{}_{}", clienteId, ns), entidad, "UPDATE", p);
}

}  // namespace tarvo::pos
