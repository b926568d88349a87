// Saves side by side: different accounts all commit while the outbox is
// written; two saves of one account leave one of the two line sets whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "orders/tests/cuentas_entorno.h"
#include "platform/aleatorio.h"

namespace tarvo::orders {
namespace {

using pruebas::Cuenta;
using pruebas::linea;

class CuentasConcurrentes : public pruebas::EntornoCuentas {};

TEST_F(CuentasConcurrentes, CuentasDistintasGuardanTodasMientrasSeEscribeLaCola) {
  sql("UPDATE Configuracion_Local SET empresa_id = 'emp-1' WHERE id = 1");
  // Both values are shared between threads: the main thread sets fin to stop the writer, and
  // filasCola proves that it wrote at all.
  std::atomic<bool> fin{false};
  std::atomic<int> filasCola{0};
  std::thread cola([&] {
    while (!fin) {
      // The entity 'x' keeps these rows out of the count of account rows at the end.
      auto r = app.db()->ejecutar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, 'x', "
                                  "'UPSERT', '{}')",
                                  {nuevoUUID()});
      EXPECT_TRUE(r.has_value()) << r.error().mensaje;
      ++filasCola;
      // One writer among others, as the outbox worker is, not one that holds the lock throughout.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Each saving thread adds to its own list, so no lock is needed, and the lists are read after
  // the join.
  std::vector<std::string> errores[2];
  std::thread guardadores[2];
  for (int t = 0; t < 2; ++t) {
    // The thread number is captured by value, since the loop changes t while the threads run.
    guardadores[t] = std::thread([&, t] {
      for (int i = 0; i < 50; ++i) {
        const std::string id = "h" + std::to_string(t) + "-" + std::to_string(i);
        // Each account is saved twice, the second time with 2 of A instead of 1, so replacing
        // existing lines is exercised under contention too.
        for (int vez = 0; vez < 2; ++vez) {
          auto r = guardar({.id = id, .lineas = {linea("A", 1 + vez, 10, vez == 1, 1), linea("B", 1)}, .total = 15});
          if (!r) errores[t].push_back(r.error().mensaje);
        }
      }
    });
  }
  // The savers finish before the writer is told to stop, so they have competition to the end, and
  // the counts start once no thread is left.
  for (auto& g : guardadores) g.join();
  fin = true;
  cola.join();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errores[0].empty()) << errores[0].front();
  EXPECT_TRUE(errores[1].empty()) << errores[1].front();
  // Two threads with 50 accounts each give 100 orders. Two lines per order make 200, as the second
  // save replaces lines instead of adding them, and one outbox row per save makes 200.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 100);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Detalles_Pedido"), 200);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas'"), 200);
  EXPECT_GT(filasCola.load(), 0);
  ASSERT_TRUE(tareasTerminadas(std::chrono::seconds(60)));
}

TEST_F(CuentasConcurrentes, DosGuardadosDeUnaCuentaDejanUnJuegoEntero) {
  // Which save commits last varies from run to run, so the race is repeated, each time on a new
  // account.
  for (int vuelta = 0; vuelta < 10; ++vuelta) {
    SCOPED_TRACE(vuelta);
    const std::string id = "u" + std::to_string(vuelta);
    std::vector<pos::ItemCarrito> juegos[2];
    // One set is all A and the other all B, with line ids that do not repeat, so the product alone
    // tells which save a stored line came from.
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 6; ++i)
        juegos[j].push_back(linea(j == 0 ? "A" : "B", 1, 10, false, 0, id + "-" + std::to_string(j) + "-" +
                                                                           std::to_string(i)));
    std::thread a([&] { EXPECT_TRUE(guardar({.id = id, .lineas = juegos[0], .total = 60}).has_value()); });
    std::thread b([&] { EXPECT_TRUE(guardar({.id = id, .lineas = juegos[1], .total = 60}).has_value()); });
    a.join();
    b.join();
    auto guardadas = lineas(id);
    // Twelve lines would mean that both sets were kept. Three of A and three of B would pass this
    // count but fail the comparison below.
    ASSERT_EQ(guardadas.size(), 6u);
    for (const auto& l : guardadas) EXPECT_EQ(l.producto, guardadas.front().producto);
  }
  ASSERT_TRUE(tareasTerminadas(std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tarvo::orders
