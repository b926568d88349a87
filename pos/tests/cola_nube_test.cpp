// The one way a change is queued for the cloud: a row of the outbox on the
// writer's own transaction.
#include <gtest/gtest.h>

#include "pos/cola_nube.h"
#include "pos/tests/pos_entorno.h"

namespace tarvo::pos {
namespace {

// Queues rows in Sync_Outbox through encolarConId and encolarEnNube, then reads the table back
// with SQL to check what was left there. One test queues inside a transaction that is either
// confirmed or dropped; the others use a borrowed connection. Handles live in a helper or an inner
// block because they must be released before the rows are read.
class ColaNube : public pruebas::EntornoPos {
 protected:
  // On a connection of its own, given back before the rows are read (the
  // in-memory database has one).
  Resultado<void> conId(std::string_view id) {
    auto c = app.db()->prestar();
    if (!c) return fallo(c.error());
    return encolarConId(*c, id, "cuadre_detallado", "INSERT", "{}");
  }
};

TEST_F(ColaNube, LaFilaQuedaPendienteSoloSiLaTransaccionSeConfirma) {
  for (const bool confirmar : {true, false}) {
    SCOPED_TRACE(confirmar ? "confirmada" : "deshecha");
    sql("DELETE FROM Sync_Outbox");
    {
      // The block ends the transaction before the count. On the second pass it closes without
      // confirmar(), and the queued row has to disappear with it.
      auto tx = app.db()->transaccion();
      ASSERT_TRUE(tx.has_value()) << tx.error().mensaje;
      auto r = encolarConId(*tx, "abono-1", "abono_credito", "INSERT", R"({"monto":20})");
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
      if (confirmar) {
        ASSERT_TRUE(tx->confirmar().has_value());
      }
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), confirmar ? 1 : 0);
    if (!confirmar) continue;
    // The call receives neither estado nor intentos, so this also fixes how a new row starts:
    // pendiente, with 0 attempts.
    EXPECT_EQ(texto("SELECT id || '|' || entidad || '|' || operacion || '|' || payload_json || '|' || estado || '|' || "
                    "intentos FROM Sync_Outbox"),
              R"(abono-1|abono_credito|INSERT|{"monto":20}|pendiente|0)");
  }
}

TEST_F(ColaNube, UnDocumentoLlevaUnIdNuevoYSeEscribeCorto) {
  for (int i = 0; i < 2; ++i) {
    auto c = app.db()->prestar();
    ASSERT_TRUE(c.has_value()) << c.error().mensaje;
    ASSERT_TRUE(encolarEnNube(*c, "productos", "UPSERT", nlohmann::json{{"precio", 20.0}}).has_value());
  }
  // 36 is the length of a UUID in text form. DISTINCT makes the count 1 if both calls had used the
  // same id.
  EXPECT_EQ(contar("SELECT COUNT(DISTINCT id) FROM Sync_Outbox WHERE length(id) = 36"), 2);
  // The amount goes in as the double 20.0, which a plain nlohmann dump would write as 20.0; the
  // queue stores 20.
  EXPECT_EQ(texto("SELECT payload_json FROM Sync_Outbox LIMIT 1"), R"({"precio":20})");
}

TEST_F(ColaNube, UnIdRepetidoEsUnErrorQueDiceQueNoSeEncolo) {
  ASSERT_TRUE(conId("cuadre-1").has_value());
  auto r = conId("cuadre-1");
  ASSERT_FALSE(r.has_value());
  // rfind from position 0 is a prefix test; the database's own text may follow and is not pinned
  // down.
  EXPECT_EQ(r.error().mensaje.rfind("error encolando cambio para la nube: ", 0), 0u) << r.error().mensaje;
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 1);
}

}  // namespace
}  // namespace tarvo::pos
