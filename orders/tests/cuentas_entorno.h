/*
 * Runs account saves against a test database and keeps what each one does beyond its rows. SetUp
 * adds three products and replaces the four output slots with lambdas that copy their arguments
 * into vectors guarded by m. A test fills a Cuenta, guardarBien saves it and waits for the
 * background tasks, and the test then reads the rows through lineas and columna and the effects
 * through the vectors. Reading a vector before the tasks finish would race with them, so the wait
 * comes first. TearDown stops the tasks before the vectors are destroyed.
 */
#pragma once
// Open-account tests: a save described field by field, the lines it left,
// and recorders in every slot the saves start after their commit (live
// copy, kitchen round, cancellation ticket, pre-bill) plus the page's events.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "orders/cancelaciones/despacho_cancelacion.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/tests/orders_entorno.h"
#include "pos/servicios_pos.h"
#include "tests_comun/contexto_grabador.h"

namespace tarvo::pruebas {

// With the defaults this is an unsent line: no id, not yet in the kitchen, round 0. Tests that
// follow one line across saves pass an id.
inline pos::ItemCarrito linea(std::string producto, double cantidad, double precio = 10, bool enviada = false,
                              int64_t ronda = 0, std::string id = "") {
  pos::ItemCarrito l;
  l.id = std::move(id);
  l.producto_id = std::move(producto);
  l.cantidad = cantidad;
  l.precio_unitario = precio;
  l.impreso_cocina = enviada;
  l.ronda = ronda;
  return l;
}

// Chooses which of the two save functions guardar calls.
enum class Modo { ConCopias, SinImprimir };

// Filled with designated initializers, which C++ requires in declaration order, so moving a field
// breaks the tests that name it.
struct Cuenta {
  std::string id;
  std::string sede = "S1";
  std::string usuario = "cajero-1";
  std::string clienteId;
  std::string nombre = "Mesa 4";
  std::string cedula;
  std::string telefono;
  std::string mesero;
  std::vector<pos::ItemCarrito> lineas;
  double total = 0, propina = 0;
  // Reaches the save only under ConCopias; the save without printing takes no copies.
  int copias = 0;
  Modo modo = Modo::ConCopias;
};

// The recorder fills this by position, so the order of the fields must match its braces. The same
// holds for Cancelacion.
struct Ronda {
  std::string pedido;
  std::vector<pos::ItemCarrito> lineas;
  std::string mesa;
  int64_t ronda = 0;
  std::string mesero;
  int copias = 0;
  bool sinPantallas = false;
};

struct Cancelacion {
  std::string pedido;
  std::vector<pos::ItemCarrito> lineas;
  std::string mesa;
  bool desdeMesero = false;
  std::string mesero;
};

// One stored row reduced to what the tests compare; ronda is read from the impreso_cocina column.
struct LineaGuardada {
  std::string id, producto;
  double cantidad = 0;
  int64_t ronda = 0;
  bool operator==(const LineaGuardada&) const = default;
};

inline void PrintTo(const LineaGuardada& l, std::ostream* os) {
  *os << "{" << l.id << ", " << l.producto << ", " << l.cantidad << ", ronda " << l.ronda << "}";
}

class EntornoCuentas : public EntornoOrders {
 protected:
  void SetUp() override {
    EntornoOrders::SetUp();
    app.fijarCtx(&ventana);
    sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('A', 'Arepa', 10, 1), "
        "('B', 'Jugo', 5, 1), ('C', 'Cachapa', 8, 1)");
    auto& s = pos::serviciosPos(app);
    s.sincronizarCuentaAbiertaEnVivo = [this](App&, const std::string& id) {
      std::lock_guard l(m);
      vivos.push_back(id);
    };
    orders::impresionComanda(app).imprimir = [this](App&, const std::string& pedido,
                                                    const std::vector<pos::ItemCarrito>& ls, const std::string& mesa,
                                                    const std::string& mesero,
                                                    const orders::OpcionesComanda& o) -> Resultado<void> {
      std::lock_guard l(m);
      rondas.push_back({pedido, ls, mesa, o.ronda, mesero, o.copias, o.sinPantallas});
      // The round is recorded before the failure is returned, so a failed print still shows in
      // rondas.
      if (falloRonda) return fallo(*falloRonda);
      return {};
    };
    s.ImprimirPrecuentaRaw = [this](App&, const pos::Precuenta& p, const ConfigLocal&) -> Resultado<void> {
      std::lock_guard l(m);
      precuentas.push_back(p);
      return {};
    };
    orders::despachoCancelacion(app).imprimir = [this](App&, const std::string& pedido,
                                                       const std::vector<pos::ItemCarrito>& ls,
                                                       const std::string& mesa, bool desdeMesero,
                                                       const std::string& mesero) -> Resultado<void> {
      std::lock_guard l(m);
      cancelaciones.push_back({pedido, ls, mesa, desdeMesero, mesero});
      return {};
    };
  }

  // The recorders live in this object: no task may outlive it.
  void TearDown() override {
    // Tasks stop while the window is still set, because a running one may yet send an event to it.
    app.tareas().detener(std::chrono::seconds(10));
    app.fijarCtx(nullptr);
  }

  Resultado<std::string> guardar(const Cuenta& c) {
    if (c.modo == Modo::SinImprimir)
      return orders::GuardarComandaSinImprimir(app, c.id, c.sede, c.usuario, c.clienteId, c.nombre, c.cedula,
                                               c.telefono, c.mesero, c.lineas, c.total, c.propina);
    return orders::GuardarComandaAbiertaConCopias(app, c.id, c.sede, c.usuario, c.clienteId, c.nombre, c.cedula,
                                                  c.telefono, c.mesero, c.lineas, c.total, c.propina, c.copias);
  }

  // Saves and waits for what the save started.
  std::string guardarBien(const Cuenta& c) {
    // A failed save marks the test as failed but does not stop it: the caller gets an empty id.
    auto r = guardar(c);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_TRUE(tareasTerminadas());
    return r.value_or("");
  }

  // Rows come in insertion order, and a NULL round reads as 0.
  std::vector<LineaGuardada> lineas(const std::string& pedido) {
    std::vector<LineaGuardada> v;
    auto r = app.db()->consultar(
        "SELECT id, producto_id, cantidad, IFNULL(impreso_cocina, 0) FROM Detalles_Pedido WHERE pedido_id = ? "
        "ORDER BY rowid",
        {pedido}, [&](const bd::Fila& f) { v.push_back({f.texto(0), f.texto(1), f.real(2), f.entero(3)}); });
    EXPECT_TRUE(r.has_value());
    return v;
  }

  // A column of the order, as text.
  std::string columna(const std::string& pedido, const std::string& col) {
    // col is pasted into the SQL, so pass a plain column name. A NULL value comes back as the text
    // NULL, which tests can compare.
    return texto("SELECT IFNULL(CAST(" + col + " AS TEXT), 'NULL') FROM Pedidos WHERE id = ?", {pedido});
  }

  // The id is looked for anywhere in the payload, so one that is part of another, such as c1 in
  // c10, would count both accounts.
  int64_t filasNube(const std::string& pedido) {
    return contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas' AND instr(payload_json, ?)",
                  {pedido});
  }

  // The window has its own mutex, separate from m. String payloads come back without quotes,
  // others as JSON text.
  std::vector<std::string> eventos(const std::string& nombre) {
    std::lock_guard l(ventana.m);
    std::vector<std::string> v;
    for (const auto& [n, d] : ventana.eventos)
      if (n == nombre) v.push_back(d.is_string() ? d.get<std::string>() : d.dump());
    return v;
  }

  ContextoGrabador ventana;
  std::mutex m;
  std::vector<std::string> vivos;
  std::vector<Ronda> rondas;
  std::vector<Cancelacion> cancelaciones;
  std::vector<pos::Precuenta> precuentas;
  // Set it before the save: the recorder reads it when the round is dispatched, and then fails
  // with this message.
  std::optional<std::string> falloRonda;
};

}  // namespace tarvo::pruebas
