/*
 * Turns customer changes into rows of the cloud outbox. A writer first reads the company on its
 * open transaction and, when there is one, queues through the same handle, so the row commits with
 * the change. Upserts get a new UUID as row id; list changes build their own.
 */
#include "pos/clientes/cola_clientes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>

#include "core/nube/destino.h"
#include "platform/puente/escritura_json.h"
#include "pos/cola_nube.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kLeerEmpresa = "SELECT IFNULL(empresa_id, '') FROM Configuracion_Local WHERE id = 1";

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
  return encolarEnNube(tx, "clientes", "UPSERT", p);
}

Resultado<void> encolarListaCliente(bd::Enlace& tx, std::string_view empresaId, std::string_view clienteId,
                                    std::string_view listaId) {
  nlohmann::ordered_json p;
  // The key goes out even when clearing: a JSON null empties the field, while a missing key would
  // leave it untouched.
  if (listaId.empty()) {
    p["lista_precio_id"] = nullptr;
  } else {
    p["lista_precio_id"] = listaId;
  }
  const std::string cliente = nube::escaparConsulta(clienteId);
  // Either id may name the customer, so one escaped value fills both tests.
  const std::string entidad =
      fmt::format("clientes?or=(id.eq.{0},id_pos.eq.{0})&empresa_id=eq.{1}", cliente, nube::escaparConsulta(empresaId));
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // The nanoseconds keep two list changes of one customer from sharing a row id.
  return encolarConId(tx, fmt::format("cli_lista_{}_{}", clienteId, ns), entidad, "UPDATE", puente::escribirJson(p));
}

}  // namespace tarvo::pos
