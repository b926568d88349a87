// What the page's operations take at their entry: a call that names
// nothing, or names what the till does not hold, is refused in Spanish and
// writes nothing, queues nothing.
#include <gtest/gtest.h>

#include "app/subsistemas.h"
#include "app/tests/caja_enlazada.h"
#include "core/base_datos/pool.h"
#include "tests_comun/volcado_bd.h"

namespace tarvo {
namespace {

// A started till with known settings and one row each of client, user, order and debt. The tests
// call operations by name, as the page does, and compare the database before and after each call.
class OperacionesEntrada : public ::testing::Test {
 protected:
  void SetUp() override {
    pruebas::arrancarCaja(app, carpeta);
    // A fatal failure in the helper does not stop SetUp by itself; registering and seeding need a
    // till that did start.
    if (HasFatalFailure()) return;
    registrarOperaciones(ops, app);
    // Values a blank would visibly overwrite.
    ASSERT_TRUE(app.db()->ejecutar(
        "UPDATE Configuracion_Local SET sede_id = 'S1', impresora_recibo = 'Caja', impresora_cocina = 'Cocina', "
        "nombre_empresa = 'Tarvo', nombre_local = 'Centro', idioma = 'es', esquema_colores = 'oscuro', "
        "diseno = 'visual', zoom = 100, empresa_id = 'E1' WHERE id = 1"));
    // The order matters: the order p1 names the user u1, and the debt d1 names p1.
    for (const char* sql : {"INSERT INTO Clientes (id, nombre, rif_cedula, telefono) VALUES ('c1', 'Ana', 'V1', '')",
                            "INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero')",
                            "INSERT INTO Pedidos (id, sede_id, usuario_id, total, tipo, estado) VALUES ('p1', 'S1', "
                            "'u1', 10, 'venta_rapida', 'cobrado')",
                            "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES ('d1', 'p1', "
                            "10, 'pendiente')"})
      ASSERT_TRUE(app.db()->ejecutar(sql)) << sql;
  }

  // The file name must match arrancarCaja's default, or the dump would not be of the till's own
  // database.
  std::string base() { return pruebas::volcarBaseDatos(carpeta.ruta() / "tarvo.db"); }

  pruebas::CarpetaTemporal carpeta;
  App app{nullptr, nullptr};
  // Declared after the App, so it is destroyed before it: the operations were registered with a
  // reference to that App.
  puente::RegistroOperaciones ops;
};

// A call may succeed or fail here. What counts is that a failure carries a message and that the
// database stays the same in both cases.
TEST_F(OperacionesEntrada, NingunaLlamadaVaciaONulaCambiaLaBaseDeDatos) {
  // Sixteen nulls, one more than the fifteen arguments venta passes below, so every one of that
  // call's positions gets an explicit null.
  const puente::Json nulos = puente::Json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  int llamadas = 0;
  for (const auto& nombre : ops.nombres()) {
    // Without arguments there is nothing missing: the call is whole.
    if (ops.aridad(nombre) == 0u) continue;
    for (const auto& [forma, args] : {std::pair{"[]", puente::Json::array()}, std::pair{"nulos", nulos}}) {
      SCOPED_TRACE(nombre + " con " + forma);
      // Taken again before each call, so a write is blamed on the operation that made it and not
      // on the ones that follow.
      const std::string antes = base();
      auto r = ops.llamar(nombre, args);
      if (!r) EXPECT_FALSE(r.error().mensaje.empty());
      EXPECT_EQ(base(), antes);
      ++llamadas;
    }
  }
  // Guards against a loop that passes because it called nothing. Each operation with arguments
  // adds two calls, so exceeding 100 takes at least 51 of them.
  EXPECT_GT(llamadas, 100);
}

// One line of quantity 1 at price 5. The sale and the open account below both use it, with amounts
// of 5 to match.
puente::Json linea() {
  return {{"producto_id", "A"}, {"nombre", "Arepa"}, {"cantidad", 1}, {"precio_unitario", 5}};
}

// Arguments are positional. Line, payment and totals agree at 5, so the branch, user or client
// given by the caller is the only thing wrong with the sale.
puente::Json venta(const std::string& sede, const std::string& usuario, const std::string& cliente) {
  return {"", sede, usuario, cliente, "Ana", "", "", "", {linea()}, {{{"tipo_pago", "Efectivo USD"}, {"monto", 5}}},
          5, 5, 40, 0, 0};
}

// The user u1 exists, which leaves the branch as the one value to refuse.
puente::Json cuenta(const std::string& sede) { return {"", sede, "u1", "", "Mesa 1", "", "", "", {linea()}, 5, 0}; }

// Every amount is a plain number, so the refusal can only come from the date.
puente::Json cuadre(const std::string& fecha) { return {fecha, 40, puente::Json::array(), 0, 0, 0, 0, 0, 0, 0, 0}; }

// Each case spoils one value in an otherwise acceptable call and expects the exact message. S1,
// u1, c1, p1 and d1 exist from SetUp; S9, zz, Nadie and fantasma do not.
TEST_F(OperacionesEntrada, LoQueLaCajaNoConoceSeRechazaSinGuardarNiEncolar) {
  const std::string kSede = "sede desconocida: S9 (este terminal es de la sede S1)";
  // In args the outer braces form the argument list. An operation taking one object therefore
  // needs another level: {{{"copias_recibo", "dos"}}} is a list holding one object, while
  // {{"copias_recibo", "dos"}} would be the object itself. Texts built with 10 << 20 have 10485760
  // characters, the number the product messages repeat.
  struct Caso {
    const char* nombre;
    std::string op;
    puente::Json args;
    std::string error;
  } casos[] = {
      {"nota de un pedido que no existe", "GuardarNotaPedido", {"fantasma", "sin sal"}, "pedido desconocido: fantasma"},
      {"cliente que no existe", "ActualizarCliente", {"fantasma", "V9", "Luis", ""}, "cliente desconocido: fantasma"},
      {"venta de otra sede", "FinalizarVenta", venta("S9", "u1", ""), "venta no guardada: " + kSede},
      {"venta sin sede", "FinalizarVenta", venta("", "u1", ""), "venta no guardada: falta «sede»"},
      {"venta de un usuario que no existe", "FinalizarVenta", venta("S1", "zz", ""),
       "venta no guardada: usuario desconocido: zz"},
      {"venta a un cliente que no existe", "FinalizarVenta", venta("S1", "u1", "zz"),
       "venta no guardada: cliente desconocido: zz"},
      {"anulación de un usuario que no existe", "AnularComanda", {"p1", "Nadie", "1234"}, "usuario desconocido: Nadie"},
      {"abono con un método que no existe", "RegistrarPagoDeuda", {"d1", 1, "Bitcoin", "", false},
       "método de pago desconocido: Bitcoin"},
      {"cuadre con una fecha que no existe", "GuardarCuadreDetallado", cuadre("2026-02-30"),
       "cuadre inválido: fecha inválida \"2026-02-30\": se espera AAAA-MM-DD"},
      {"cuadre con 10 MB por fecha", "GuardarCuadreDetallado", cuadre(std::string(10 << 20, '1')),
       "cuadre inválido: la fecha debe ser un texto AAAA-MM-DD"},
      {"cierre Z en euros", "ProcesarCierreZ", {puente::Json::object(), "euros"},
       "moneda desconocida: euros (se espera usd, bs o ambos)"},
      {"cierre Z sin moneda", "ProcesarCierreZ", {puente::Json::object()},
       "argumentos inválidos para ProcesarCierreZ: falta el argumento 2 (moneda)"},
      {"reporte X en euros", "ImprimirReporteX", {puente::Json::object(), "euros"},
       "moneda desconocida: euros (se espera usd, bs o ambos)"},
      {"borrador de otra sede", "GuardarDraftCierreSQLite", {"S9", "{}"}, kSede},
      {"ajustes sin sede", "UpdateConfig", {0, "", "", ""}, "falta «sede»"},
      {"configuración inicial sin sede", "SetupPaso2", {"t", "r", "", 0}, "falta «sede»"},
      {"impresoras nulas", "SavePrinterConfig", {nullptr},
       "argumentos inválidos para SavePrinterConfig: falta el argumento 1 (configuración de impresoras)"},
      {"copias que no son un número", "SavePrinterConfig", {{{"copias_recibo", "dos"}}},
       "argumentos inválidos para SavePrinterConfig: el argumento 1 (configuración de impresoras): copias_recibo debe "
       "ser un número entero"},
      {"cuenta de otra sede", "GuardarComandaAbierta", cuenta("S9"), kSede},
      {"cuenta sin sede", "GuardarComandaSinImprimir", cuenta(""), "falta «sede»"},
      {"producto con un id de 10 MB", "GuardarProductoLocal",
       {{{"producto_id", std::string(10 << 20, 'p')}, {"nombre", "Arepa"}}},
       "id del producto inválido: tiene 10485760 caracteres (como máximo 128)"},
      {"producto con un nombre de 10 MB", "GuardarProductoLocal",
       {{{"producto_id", "A"}, {"nombre", std::string(10 << 20, 'n')}}},
       "nombre del producto inválido: tiene 10485760 caracteres (como máximo 400)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string antes = base();
    auto r = ops.llamar(c.op, c.args);
    // Fatal on purpose: r holds no error to read after a success, and the later cases would run on
    // a database that may have changed.
    ASSERT_FALSE(r.has_value()) << r->dump();
    EXPECT_EQ(r.error().mensaje, c.error);
    // The outbox is a table of this same database, so an equal dump also shows that nothing was
    // queued for the cloud.
    EXPECT_EQ(base(), antes);
  }
}

}  // namespace
}  // namespace tarvo
