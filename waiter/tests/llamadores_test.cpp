// The live row through the operations that start it: the save, the line
// cancellation, the sale and the void.
#include <gtest/gtest.h>

#include "orders/anulacion/anular_comanda.h"
#include "orders/cancelaciones/cancelar_item.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "platform/bcrypt/bcrypt.h"
#include "pos/venta/finalizar_venta.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

class Llamadores : public EntornoVivo {
 protected:
  void SetUp() override {
    EntornoVivo::SetUp();
    // Only the hash of the PIN is stored; the void test passes the plain 4321 it was made from.
    sql("INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES ('g1', 'Gerente Ana', 'GERENTE', ?)",
        {*bcrypt::generarHash("4321", 4)});
  }

  static pos::ItemCarrito item(std::string producto, std::string nombre, double cantidad, double precio) {
    pos::ItemCarrito l;
    l.producto_id = std::move(producto);
    l.nombre = std::move(nombre);
    l.cantidad = cantidad;
    l.precio_unitario = precio;
    return l;
  }

  // "Mesa 4" saved at the counter with two lines, the background tasks done.
  std::string abrirMesa4() {
    // The total of 9 is 2 x 3 for the Arepa plus 1 x 3 for the Delivery line.
    auto id = orders::GuardarComandaAbiertaConCopias(app, "", "S1", "cajero-1", "", "Mesa 4", "", "", "Luis",
                                                     {item("A", "Arepa", 2, 3), item("D", "Delivery", 1, 3)}, 9, 0, 0);
    // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void. After
    // a failed save the caller gets an empty id.
    EXPECT_TRUE(id.has_value()) << id.error().mensaje;
    EXPECT_TRUE(tareasTerminadas());
    return id.value_or("");
  }

  // Gives a JSON null when no row has the id, which is what the callers test with is_null.
  Json filaViva(const std::string& id) {
    for (const auto& f : nube.filas("pos_cuentas_abiertas"))
      if (f["id"] == id) return f;
    return nullptr;
  }
};

TEST_F(Llamadores, ElGuardadoDejaLaFilaVivaYNingunaCopiaPendiente) {
  const std::string id = abrirMesa4();
  Json f = filaViva(id);
  ASSERT_FALSE(f.is_null());
  EXPECT_EQ(f["nombre_cuenta"], "Mesa 4");
  EXPECT_EQ(f["numero_documento"], "Mesa 4");
  EXPECT_EQ(f["total"], 9);
  EXPECT_EQ(f["pago_repartidor"], 3);
  ASSERT_EQ(f["detalles"].size(), 2u);
  // 2 x 3 at the rate of 38.5 is 231.
  EXPECT_EQ(f["detalles"][0]["total_bs"], 231);
  EXPECT_EQ(f["detalles"][1]["nombre"], "Delivery");
  EXPECT_EQ(f["detalles"][1]["tasa_efectiva"], 38.5);
  EXPECT_EQ(copiasPendientes(id), 0);
  auto asignaciones = nube.filas("delivery_asignaciones_preventivas");
  ASSERT_EQ(asignaciones.size(), 1u);
  EXPECT_EQ(asignaciones[0]["pago_repartidor"], 3);
}

TEST_F(Llamadores, LaVentaYLaAnulacionQuitanLaFilaYSuRetiroEncolado) {
  // Both ways of closing run on one database, each with an account of its own opened under the
  // same name.
  for (const char* como : {"venta", "anulación"}) {
    SCOPED_TRACE(como);
    const std::string id = abrirMesa4();
    // The row has to be there first, or its absence at the end would prove nothing.
    ASSERT_FALSE(filaViva(id).is_null());
    if (std::string_view(como) == "venta") {
      pos::Pago p;
      p.tipo_pago = "Efectivo";
      p.monto = 9;
      auto r = pos::FinalizarVenta(app, id, "S1", "cajero-1", "", "Mesa 4", "", "", "Luis",
                                   {item("A", "Arepa", 2, 3), item("D", "Delivery", 1, 3)}, {p}, 9, 9, 38.5, 0, 0);
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    } else {
      auto r = orders::AnularComanda(app, id, "Pedro", "4321");
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    }
    ASSERT_TRUE(tareasTerminadas());
    EXPECT_TRUE(filaViva(id).is_null());
    EXPECT_EQ(retirosPendientes(id), 0);
  }
}

TEST_F(Llamadores, CancelarUnaLineaActualizaLaFila) {
  const std::string id = abrirMesa4();
  // The save returns only the account's id, so the line's id is looked up by its product.
  const std::string detalle = texto("SELECT id FROM Detalles_Pedido WHERE pedido_id = ? AND producto_id = 'A'", {id});
  auto r = orders::CancelarItemComanda(app, id, detalle, "A", "Arepa", 2, "se fue", "cajero-1");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  ASSERT_TRUE(tareasTerminadas());
  Json f = filaViva(id);
  ASSERT_EQ(f["detalles"].size(), 1u);
  EXPECT_EQ(f["detalles"][0]["nombre"], "Delivery");
  // 9 less the cancelled 2 x 3 leaves the Delivery line's 3.
  EXPECT_EQ(f["total"], 3);
}

}  // namespace
}  // namespace tarvo::pruebas
