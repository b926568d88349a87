// The closing and count windows read by the instant indexes give the rows,
// in the order, that turning every stamp through datetime() on each read
// gives, whatever form the stamps take and however they were changed after
// being written.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closing/cuadre/sentencias_turno.h"
#include "closing/resumen/sentencias_resumen.h"
#include "closing/tests/closing_entorno.h"
#include "closing/turno/clausula_sede.h"

namespace tarvo::closing {
namespace {

// The windows as they were written before the instants were stored.
#define MOMENTO_PAGO_TEXTO "COALESCE(NULLIF(pg.fecha_pago, ''), NULLIF(p.fecha_cierre, ''), p.fecha_creacion)"

// The reference for the summary's payments. It passes over an empty fecha_pago but not an empty
// fecha_cierre, unlike MOMENTO_PAGO_TEXTO: for a payment without a stamp on an order closed with
// '', datetime('') is null and the row drops out, where the shift queries go on to fecha_creacion.
// The two expressions can't be swapped.
constexpr std::string_view kPagosResumenTexto = R"(SELECT pg.pedido_id, pg.tipo_pago, pg.monto, p.total
FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id
WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA')
  AND COALESCE(pg.origen, 'venta_local') <> 'sync_nube'
  AND (COALESCE(p.usuario_id, '') <> 'sistema' OR pg.origen = 'abono_local'){sede}
  AND datetime(COALESCE(NULLIF(pg.fecha_pago, ''), p.fecha_cierre, p.fecha_creacion)) > datetime(?)
ORDER BY datetime(COALESCE(NULLIF(pg.fecha_pago, ''), p.fecha_cierre, p.fecha_creacion)), pg.id)";

// Both ends count here, so a payment stamped exactly at a bound belongs to the shift. The macro
// pastes the expression in as a literal, and each question mark takes one argument, start first.
constexpr std::string_view kTiempoTurnoTexto = "AND datetime(" MOMENTO_PAGO_TEXTO ") >= datetime(?) AND datetime(" MOMENTO_PAGO_TEXTO
                                               ") <= datetime(?)";
// Strictly later, with no upper end: a payment at the very second of the bound is left out, while
// the shift form above takes it in.
constexpr std::string_view kTiempoDesdeTexto = "AND datetime(" MOMENTO_PAGO_TEXTO ") > datetime(?)";
constexpr std::string_view kOrdenTexto = "ORDER BY datetime(" MOMENTO_PAGO_TEXTO "), pg.id";

#undef MOMENTO_PAGO_TEXTO

// Shared by the three tests: llenar fills the tables, limites gives the bounds, and filas turns a
// result into texts, so the old and new queries can be compared row by row and in order.
class VentanasMomento : public pruebas::EntornoClosing {
 public:
  // Every column of every row, in order.
  std::vector<std::string> filas(const std::string& s, const std::vector<bd::Valor>& args) {
    std::vector<std::string> v;
    auto r = app.db()->consultar(s, args, [&](const bd::Fila& f) {
      std::string t;
      // Nulls get a text of their own, so a null and an empty column don't compare as equal.
      for (int c = 0; c < f.columnas(); ++c) t += (f.esNulo(c) ? std::string("<nulo>") : f.texto(c)) + "|";
      v.push_back(std::move(t));
    });
    EXPECT_TRUE(r.has_value()) << r.error().mensaje << "\n" << s;
    return v;
  }

  // The stamp is a bd::Valor and not a string so that a payment can also be stored without one.
  void pagoCon(const std::string& id, const std::string& pedido, const bd::Valor& fecha,
               const std::string& origen = "venta_local") {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, origen) VALUES (?, ?, 'Efectivo', 5, ?, ?)",
        {id, pedido, fecha, origen});
  }

  // The state is fixed at 'cobrado', so what keeps a row out of a result is its branch, user,
  // origin or time, not its state.
  void pedidoCon(const std::string& id, const std::string& creacion, const bd::Valor& cierre,
                 const std::string& sede = "S1", const std::string& usuario = "u1") {
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, total, tipo, estado, fecha_creacion, fecha_cierre) "
        "VALUES (?, ?, ?, 20, 'venta_rapida', 'cobrado', ?, ?)",
        {id, sede, usuario, creacion, cierre});
  }

  // Stamps in every form the till, the pull and older builds have written,
  // some payments before their order, some stamps changed afterwards.
  void llenar() {
    // The first three fall around one instant: 09:38:18-04:00 is 13:38:18 UTC, with 13:38:17 and
    // 13:38:19 on either side. The next two sort the wrong way as text: 23:30 at -04:00 is
    // 03:30:00 UTC on the 15th, one second after 03:29:59+00:00. "basura" has no instant at all.
    const std::vector<std::string> formas = {
        "2026-12-14T09:38:18-04:00", "2026-12-14T13:38:17Z", "2026-12-14 13:38:19", "2026-12-14T23:30:00-04:00",
        "2026-12-15T03:29:59+00:00", "2026-12-13T20:00:00-04:00", "2026-12-14", "basura", " 2026-12-14 10:00:00",
        "2026-12-14T13:38:18.250Z"};
    const std::vector<bd::Valor> cierres = {bd::Valor{}, std::string(), std::string("2026-12-14T10:15:00-04:00"),
                                            std::string("2026-12-14T14:15:00Z"), std::string("mal")};
    const std::vector<bd::Valor> pagos = {bd::Valor{}, std::string(), std::string("2026-12-14T11:00:00-04:00"),
                                          std::string("2026-12-14T15:00:00.5Z"), std::string("nada")};
    // Every order has a payment of each kind of stamp.
    int n = 0;
    // Ten creation stamps by five closing stamps make 50 orders, v000 to v049, with five payments
    // each, 250 in all.
    for (std::size_t i = 0; i < formas.size(); ++i)
      for (std::size_t j = 0; j < cierres.size(); ++j) {
        // n moves on here, so the tests on it below see one more than the number in the id: v004
        // has n = 5 and goes to S2, v005 has n = 6 and belongs to sistema, v006 has n = 7 and gets
        // an empty branch.
        const std::string id = fmt::format("v{:03}", n++);
        const std::string sede = n % 5 == 0 ? "S2" : (n % 7 == 0 ? "" : "S1");
        const std::string usuario = n % 6 == 0 ? "sistema" : "u1";
        pedidoCon(id, formas[i], cierres[j], sede, usuario);
        for (std::size_t k = 0; k < pagos.size(); ++k) {
          const std::size_t m = n + k;
          // The test for 4 comes first, so 36 gives abono_local and not sync_nube. In the summary,
          // an order of sistema counts only through its abono_local payments: v005-2 has m = 8 and
          // is one of them.
          pagoCon(fmt::format("{}-{}", id, k), id, pagos[k],
                  m % 4 == 0 ? "abono_local" : (m % 9 == 0 ? "sync_nube" : "venta_local"));
        }
      }
    // An open account closed later, a payment's time corrected, a payment moved.
    sql("UPDATE Pedidos SET fecha_cierre = '2026-12-14T12:00:00-04:00' WHERE id IN ('v001', 'v011', 'v021')");
    // v030 has no closing stamp, so its creation stamp is what dates its unstamped payments; they
    // move from midnight to 08:00 UTC.
    sql("UPDATE Pedidos SET fecha_creacion = '2026-12-14T08:00:00Z' WHERE id = 'v030'");
    sql("UPDATE Pagos_Pedido SET fecha_pago = '' WHERE id IN ('v002-2', 'v013-3')");
    sql("UPDATE Pagos_Pedido SET fecha_pago = '2026-12-14T16:00:00Z' WHERE id = 'v040-0'");
    // Neither payment has a stamp to go by, so its instant changes with the order it hangs from:
    // under v011 it is the closing time set above.
    sql("UPDATE Pagos_Pedido SET pedido_id = 'v011' WHERE id IN ('v044-1', 'v046-0')");
  }

  // The second and third are the same instant in two forms and must give the same rows. The order
  // runs from early to late because the shift tests use the last one as the upper end.
  const std::vector<std::string> limites = {"2000-01-01 00:00:00", "2026-12-14T09:38:18-04:00",
                                            "2026-12-14 13:38:18", "2026-12-14T14:00:00Z", "2026-12-14T11:00:00-04:00",
                                            "2026-12-15 00:00:00"};
};

TEST_F(VentanasMomento, ElResumenLeeLosMismosPagosPorLosIndicesDeInstante) {
  llenar();
  for (const char* sede : {"", "S1"}) {
    const ClausulaSede cl = clausulaSede(sede, "p");
    const auto nuevo = fmt::format(fmt::runtime(sql::kPagosResumen), fmt::arg("sede", cl.condicion));
    const auto viejo = fmt::format(fmt::runtime(kPagosResumenTexto), fmt::arg("sede", cl.condicion));
    for (const auto& desde : limites) {
      SCOPED_TRACE(std::string(sede) + " desde " + desde);
      // The branch condition stands before the time condition in the statement, so its argument
      // has to be bound first.
      std::vector<bd::Valor> args = cl.args;
      args.emplace_back(desde);
      const auto esperado = filas(viejo, args);
      // Two empty lists would compare as equal, so the reference must find rows for the comparison
      // to mean something.
      EXPECT_FALSE(esperado.empty());
      EXPECT_EQ(filas(nuevo, args), esperado);
    }
  }
}

// Both forms run over the same data: the shift with a start and an end, and the open form with a
// start only. Old and new statements come from one template, so they differ in the time condition
// and the sort order alone.
TEST_F(VentanasMomento, LasCifrasDelTurnoLeenLosMismosPagosPorLosIndicesDeInstante) {
  llenar();
  struct Forma {
    std::string_view forma;
    bool porTurno;
  };
  for (const Forma& f : {Forma{sql::kFormaPagosTurno, true}, Forma{sql::kFormaPagosDesde, false}})
    for (const char* sede : {"", "S1"}) {
      const ClausulaSede cl = clausulaSede(sede, "p");
      const auto armar = [&](std::string_view tiempo) {
        return fmt::format(fmt::runtime(sql::kPagosTurno), fmt::arg("forma", f.forma), fmt::arg("sede", cl.condicion),
                           fmt::arg("tiempo", tiempo));
      };
      const std::string nuevo = armar(f.porTurno ? sql::kTiempoPagoTurno : sql::kTiempoPagoDesde);
      std::string viejo = armar(f.porTurno ? kTiempoTurnoTexto : kTiempoDesdeTexto);
      // The template brings its own sort order, so the text is cut at its last ORDER BY and the
      // reference order put in its place. If the template had none, rfind would find nothing and
      // the whole statement would be kept.
      viejo = viejo.substr(0, viejo.rfind("ORDER BY")) + std::string(kOrdenTexto);
      // Stops one short of the end, since a shift from the last limit to itself would be a single
      // instant.
      for (std::size_t i = 0; i + 1 < limites.size(); ++i) {
        SCOPED_TRACE(fmt::format("{} {} {}", f.porTurno ? "turno" : "desde", sede, limites[i]));
        std::vector<bd::Valor> args = cl.args;
        args.emplace_back(limites[i]);
        if (f.porTurno) args.emplace_back(limites.back());
        const auto esperado = filas(viejo, args);
        EXPECT_FALSE(esperado.empty());
        EXPECT_EQ(filas(nuevo, args), esperado);
      }
    }
}

// Each order's receivables counted per order give what grouping the join gave.
TEST_F(VentanasMomento, ElCreditoDelTurnoCuentaLasMismasDeudasPorVenta) {
  llenar();
  int n = 0;
  // Repeated ids give an order several debts. v002 gets n = 1 and 2, both pending: count 2, sum
  // 3.5 + 4.5 = 8. v001 gets n = 0, which is paid: count 1, sum 0. The three of v011 stay out of
  // the result, as that order belongs to sistema.
  for (const char* id : {"v001", "v002", "v002", "v007", "v011", "v011", "v011", "v030", "v033"}) {
    sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, ?, ?)",
        {"cxc-" + std::to_string(n), id, 2.5 + n, n % 3 == 0 ? "pagado" : "pendiente"});
    ++n;
  }
  // The reference joins first and groups afterwards. The LEFT JOIN keeps orders without debts,
  // with count 0 and sum 0, so the per-order form must return those rows too.
  const std::string viejo = "SELECT p.id, p.nombre_eventual, COUNT(c.id), "
      "IFNULL(SUM(CASE WHEN c.estado = 'pendiente' THEN c.monto_adeudado ELSE 0 END), 0)\n"
      "FROM Pedidos p LEFT JOIN Cuentas_Por_Cobrar c ON c.pedido_id = p.id\n"
      "WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA')\n"
      "  AND IFNULL(p.usuario_id, '') <> 'sistema'{forma}{sede}\n  {tiempo}\nGROUP BY p.id\n"
      "ORDER BY datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)), p.id";
  for (const bool porTurno : {true, false})
    for (const char* sede : {"", "S1"}) {
      const ClausulaSede cl = clausulaSede(sede, "p");
      const auto armar = [&](std::string_view plantilla) {
        // The open form passes an empty text for this piece, so its statement differs from the
        // shift's in more than the time condition.
        return fmt::format(fmt::runtime(plantilla), fmt::arg("forma", porTurno ? sql::kFormaCreditoTurno : ""),
                           fmt::arg("sede", cl.condicion),
                           fmt::arg("tiempo", porTurno ? sql::kTiempoPedidoTurno : sql::kTiempoPedidoDesde));
      };
      for (std::size_t i = 0; i + 1 < limites.size(); ++i) {
        SCOPED_TRACE(fmt::format("{} {} {}", porTurno ? "turno" : "desde", sede, limites[i]));
        std::vector<bd::Valor> args = cl.args;
        args.emplace_back(limites[i]);
        if (porTurno) args.emplace_back(limites.back());
        const auto esperado = filas(armar(viejo), args);
        EXPECT_FALSE(esperado.empty());
        EXPECT_EQ(filas(armar(sql::kCreditoTurno), args), esperado);
      }
    }
}

}  // namespace
}  // namespace tarvo::closing
