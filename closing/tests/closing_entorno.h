#pragma once
// A fresh App per test on a database file of its own with the real schema,
// the closing operations registered as the bridge has them, and one-line
// writers of orders, payments and receivables.
#include <optional>
#include <string>

#include "closing/operaciones.h"
#include "tests_comun/app_entorno.h"

namespace tarvo::pruebas {

inline constexpr const char* kMomentoVenta = "2026-12-14T09:38:18-04:00";

// An order as the sale side leaves it; fields not given take a finished
// counter sale's values.
struct PedidoFila {
  std::string id;
  double total = 0;
  std::string fecha = kMomentoVenta;  // fecha_creacion and fecha_cierre
  std::optional<std::string> sede;
  std::string usuario = "u1";
  double descuento = 0;
  std::string estado = "cobrado";
  std::string estado_mesa = "ABIERTA";
  std::optional<std::string> fecha_cierre;  // when it differs from `fecha`
};

struct PagoFila {
  std::string pedido;
  std::string tipo;
  double monto = 0;
  std::string fecha = kMomentoVenta;
  std::string origen = "venta_local";
};

class EntornoClosing : public EntornoApp {
 public:
  void SetUp() override {
    abrirApp(carpeta / "tarvo.db");
    registrarOperacionesClosing(ops, app);
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Ana', 'cajero')");
    sql("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('sistema', 'Sistema', 'cajero')");
  }

  void pedido(const PedidoFila& p) {
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, total, descuento, tipo, estado, estado_mesa, fecha_creacion, "
        "fecha_cierre) VALUES (?, ?, ?, ?, ?, 'venta_rapida', ?, ?, ?, ?)",
        {p.id, p.sede, p.usuario, p.total, p.descuento, p.estado, p.estado_mesa, p.fecha,
         p.fecha_cierre.value_or(p.fecha)});
  }
  void pedido(std::string id, double total) { pedido(PedidoFila{.id = std::move(id), .total = total}); }

  void pago(const PagoFila& p) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, origen) VALUES (?, ?, ?, ?, ?, ?)",
        {"pg-" + std::to_string(++pagos_), p.pedido, p.tipo, p.monto, p.fecha, p.origen});
  }
  void pago(std::string pedido, std::string tipo, double monto) {
    pago(PagoFila{.pedido = std::move(pedido), .tipo = std::move(tipo), .monto = monto});
  }

  void cuenta(const std::string& pedido, double monto, const std::string& estado = "pendiente") {
    sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, ?, ?)",
        {"cxc-" + std::to_string(++cuentas_), pedido, monto, estado});
  }

  void metodo(const std::string& nombre) {
    sql("INSERT INTO Metodos_Pago (id, nombre, activo) VALUES (?, ?, 1)", {"m-" + nombre, nombre});
  }

  void ajustes(std::string_view asignacion, std::initializer_list<bd::Valor> args = {}) {
    sql("UPDATE Configuracion_Local SET " + std::string(asignacion) + " WHERE id = 1", args);
  }

  int pagos_ = 0, cuentas_ = 0;
};

}  // namespace tarvo::pruebas
