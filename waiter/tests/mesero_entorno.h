#pragma once
// A till taking waiters' requests from the stand-in with the real handlers:
// its pairing code on the branch, the kitchen's ESC/POS station on a capture
// printer beside a kitchen screen, and the page's events recorded.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orders/cocina/despacho_cocina.h"
#include "orders/subsistema.h"
#include "printing/cola_app.h"
#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/contexto_grabador.h"
#include "tools/nube_local/rpc_meseros.h"
#include "waiter/recepcion/intake.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {

inline constexpr const char* kRutaAcuseMesero = "/rest/v1/rpc/pos_marcar_comanda_recibida";

inline Json itemMesero(const std::string& nombre, double cantidad, double precio = 3, const std::string& producto = "",
                       const std::string& comentario = "") {
  return Json{{"producto_id", producto}, {"nombre", nombre}, {"cantidad", cantidad}, {"precio_unitario", precio},
              {"comentario", comentario}};
}

class EntornoMesero : public EntornoVivo {
 protected:
  void SetUp() override {
    EntornoVivo::SetUp();
    subsistemaOrders().iniciar(app, app.tareas());
    nube_local::registrarRpcMeseros(nube);
    // The local configuration and the branch's row in the cloud carry the same code, so the two
    // sides agree on which till this is.
    sql("UPDATE Configuracion_Local SET codigo_terminal = 'MESA-AB23' WHERE id = 1");
    nube.insertar("sedes", Json{{"id", "S1"}, {"codigo_terminal", "MESA-AB23"}});
    app.fijarCtx(&ventana);
    app.estado<ColaDeApp>().cola = &captura.cola;
    auto& cocina = orders::entornoDespachoCocina(app);
    // Returns at once, so the kitchen dispatch's waits cost the tests no time.
    cocina.esperar = [](App&, std::chrono::milliseconds) {};
    cocina.enviarPantalla = [this](App&, const std::string&, const std::vector<pos::ItemCarrito>& de,
                                   const std::vector<pos::ItemCarrito>&, const std::string&, const std::string&,
                                   const EstacionImpresion&, bool, const std::string&) -> Resultado<void> {
      // The dispatch may call this from a background task, so aPantalla shares the mutex that
      // guards the window's events.
      std::lock_guard l(ventana.m);
      for (const auto& i : de) aPantalla.push_back(i.nombre);
      return {};
    };
    sql("DELETE FROM Estaciones_Impresion");
    // The printer name cocina is the one the capture member is built with; without that match no
    // ticket would be captured.
    sql("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, copias, "
        "es_principal, activa) VALUES ('est_cocina', 'Cocina', 'cocina', 'escpos', '80mm', 100, 1, 1, 1), "
        "('est_kds', 'Sala', 'pantalla:sala', 'pantalla', '80mm', 100, 1, 0, 1)");
    sql("INSERT INTO Productos (id, nombre, precio_venta, activo, estacion_id) VALUES ('K', 'Batido', 4, 1, 'est_kds'), "
        "('C', 'Cachapa', 8, 1, '')");
  }

  void TearDown() override {
    EntornoVivo::TearDown();
    // ventana is destroyed before the base fixture's members, so the app has to drop its pointer
    // here, once the base has finished its own teardown.
    app.fijarCtx(nullptr);
  }

  // One request left in the cloud for this till; `campos` override the defaults.
  void solicitud(const std::string& id, Json items, const Json& campos = Json::object()) {
    // created_at repeats the id, so sorting by creation follows the ids as text: r10 comes before
    // r2.
    Json f{{"id", id}, {"sede_id", "S1"}, {"tipo", "comanda"}, {"estado", "pendiente"}, {"mesa_identificador", "Mesa 12"},
           {"mesero_id", "m1"}, {"mesero_nombre", "Luis"}, {"items", std::move(items)}, {"created_at", id}};
    for (const auto& [k, v] : campos.items()) f[k] = v;
    nube.insertar("comandas_mesero", f);
  }

  // One intake run and everything it started; its log lines.
  std::string procesar() {
    // gtest allows one stderr capture at a time, so a test must not have its own open when it
    // calls this. The wait below happens inside the capture, which brings in what the background
    // tasks log.
    testing::internal::CaptureStderr();
    waiter::procesarComandasPendientes(app);
    EXPECT_TRUE(tareasTerminadas());
    return testing::internal::GetCapturedStderr();
  }

  // The captured kitchen tickets, in print order.
  std::vector<std::string> tickets() const {
    std::vector<std::string> r;
    // Files are numbered from 1 and the count stops at the first missing one.
    for (int n = 1; std::filesystem::exists(captura.ruta(n, ".json")); ++n) r.push_back(captura.raw(n));
    return r;
  }

  std::vector<nlohmann::json> eventos(const std::string& nombre) {
    std::lock_guard l(ventana.m);
    std::vector<nlohmann::json> v;
    for (const auto& [n, d] : ventana.eventos)
      if (n == nombre) v.push_back(d);
    return v;
  }

  // "name x quantity" of the account's lines, in order.
  std::vector<std::string> lineasDe(const std::string& pedido) {
    std::vector<std::string> v;
    (void)app.db()->consultar(
        "SELECT nombre_producto, cantidad, IFNULL(descuento, 0), IFNULL(impreso_cocina, 0) FROM Detalles_Pedido "
        "WHERE pedido_id = ? ORDER BY rowid",
        {pedido}, [&](const bd::Fila& f) {
          // Also gives the discount and the kitchen-printed flag: two Arepas with 0.5 off, already
          // printed, read "Arepa x2 -0.50 r1".
          v.push_back(fmt::format("{} x{:g} -{:.2f} r{}", f.texto(0), f.real(1), f.real(2), f.entero(3)));
        });
    return v;
  }

  std::string estadoSolicitud(const std::string& id) {
    // Joins state, account and handled mark, as in "recibido|P1|marcada"; a NULL column leaves its
    // place empty instead of turning the whole text NULL.
    return texto("SELECT IFNULL(estado, '') || '|' || IFNULL(pedido_id, '') || '|' || "
                 "CASE WHEN IFNULL(manejado_en, '') <> '' THEN 'marcada' ELSE '' END FROM Comandas_Externas WHERE id = ?",
                 {id});
  }

  ContextoGrabador ventana;
  Captura captura{std::vector<std::string>{"cocina"}};
  std::vector<std::string> aPantalla;
};

}  // namespace tarvo::pruebas
