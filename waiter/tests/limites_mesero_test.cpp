// What a waiter's request may not do: reach another branch's account, carry
// values a sale would refuse, or hold the intake with its size. Each such
// request is refused whole, said so in Spanish in the log and in its cloud
// row, and the intake goes on with the others.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "waiter/recepcion/limites_comanda.h"
#include "waiter/tests/mesero_entorno.h"

namespace tarvo::pruebas {
namespace {

using testing::HasSubstr;

class LimitesMesero : public EntornoMesero {
 protected:
  void SetUp() override {
    EntornoMesero::SetUp();
    pedido({.id = "cta-12", .mesa = "12", .nombre = "Mesa 12", .fecha = "-1 hours", .total = 6});
    linea("cta-12", "A", "Arepa", 2, 3);
  }

  // What the account and the till hold: lines, total, payment state, and the
  // number of payments and receivables.
  std::string estadoCuenta(const std::string& id) {
    return texto("SELECT printf('%.2f', IFNULL(total, 0)) || '|' || estado || '|' || IFNULL(estado_mesa, '') || "
                 "'|' || printf('%.2f', IFNULL(total_pagado, 0)) || '|' || nombre_eventual FROM Pedidos WHERE id = ?",
                 {id}) +
           "|" + std::to_string(contar("SELECT COUNT(*) FROM Pagos_Pedido")) + "|" +
           std::to_string(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar"));
  }

  Json filaEnNube(const std::string& id) {
    for (const auto& f : nube.filas("comandas_mesero"))
      if (f.value("id", "") == id) return f;
    return Json();
  }
};

TEST_F(LimitesMesero, UnValorQueUnaVentaRechazariaRechazaLaSolicitudEntera) {
  const Json pagada{{"tipo", "alerta_pago"}, {"pos_cuenta_id", "cta-12"}, {"metodo_pago_sugerido", "Zelle"},
                    {"comentario_general", "[PAGADO EN MESA]"}};
  auto con = [](Json base, const Json& mas) {
    base.update(mas);
    return base;
  };
  struct Caso {
    const char* nombre;
    Json items;
    Json campos;
    std::string motivo;
  };
  const Caso casos[] = {
      {"cantidad negativa", Json::array({itemMesero("Jugo", -5, 5, "B")}), {},
       "línea 1: cantidad inválida: debe ser mayor que 0 y como máximo 1000000000"},
      {"cantidad cero", Json::array({itemMesero("Arepa", 3, 3, "A"), itemMesero("Jugo", 0, 5, "B")}), {},
       "línea 2: cantidad inválida: debe ser mayor que 0 y como máximo 1000000000"},
      {"cantidad enorme", Json::array({itemMesero("Jugo", 1e308, 5, "B")}), {},
       "línea 1: cantidad inválida: debe ser mayor que 0 y como máximo 1000000000"},
      {"precio enorme", Json::array({itemMesero("Jugo", 1, 1e308, "B")}), {},
       "línea 1: precio_unitario inválido: debe ser un número entre -1000000000 y 1000000000"},
      {"precio negativo", Json::array({itemMesero("Jugo", 1, -5, "B")}), {},
       "línea 1: precio_unitario inválido: no puede ser negativo"},
      {"un total que no cabe", Json::array({itemMesero("Jugo", 1e9, 1e9, "B")}), {},
       "total inválido: debe ser un número entre -1000000000 y 1000000000"},
      {"un artículo sin nada", Json::array({Json::object()}), {}, "línea 1: no indica producto ni nombre"},
      {"un producto_id que no es un id", Json::array({itemMesero("Plato raro", 1, 5, std::string(129, 'p'))}), {},
       "línea 1: producto_id inválido: tiene 129 caracteres (como máximo 128)"},
      {"propina enorme", Json::array({itemMesero("Jugo", 1, 5, "B")}), {{"propina", 1e308}},
       "importe de la propina inválido: debe ser un número entre -1000000000 y 1000000000"},
      {"cancelación de una cantidad enorme", Json::array({itemMesero("Arepa", 1e308, 0, "A")}),
       {{"comentario_general", "[CANCELACION]"}, {"pos_cuenta_id", "cta-12"}},
       "artículo 1: cantidad inválida: debe ser mayor que 0 y como máximo 1000000000"},
      {"pago enorme", Json(), con(pagada, {{"monto_pago", 1e308}}),
       "monto_pago inválido: debe ser un número entre -1000000000 y 1000000000"},
      {"propina de pago enorme", Json(), con(pagada, {{"propina", 1e308}}),
       "importe de la propina inválido: debe ser un número entre -1000000000 y 1000000000"},
      {"monto enorme en el comentario", Json(),
       con(pagada, {{"comentario_general", "[PAGADO EN MESA] [MONTO_USD:" + std::string(300, '9') + "]"}}),
       "monto_pago inválido: debe ser un número entre -1000000000 y 1000000000"},
  };
  const std::string antes = estadoCuenta("cta-12");
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string id = "r-" + std::to_string(++n);
    solicitud(id, c.items, c.campos);
    const std::string log = procesar();
    EXPECT_THAT(log, HasSubstr("[MeseroSync] Solicitud " + id + " rechazada: " + c.motivo));
    EXPECT_EQ(estadoCuenta("cta-12"), antes);
    EXPECT_EQ(lineasDe("cta-12"), std::vector<std::string>{"Arepa x2 -0.00 r1"});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 1);
    EXPECT_EQ(estadoSolicitud(id), "recibido||marcada");
    const Json fila = filaEnNube(id);
    EXPECT_EQ(fila.value("estado", ""), "rechazado");
    EXPECT_EQ(fila.value("motivo_rechazo", ""), c.motivo);
  }
  EXPECT_TRUE(tickets().empty());
  EXPECT_TRUE(eventos("comanda_recibida").empty());
  EXPECT_TRUE(eventos("alerta_pago").empty());

  // Handed over again, a refused request is only acknowledged.
  nube.actualizar("comandas_mesero", "r-1", Json{{"estado", "pendiente"}});
  EXPECT_THAT(procesar(), testing::Not(HasSubstr("rechazada")));
  EXPECT_EQ(estadoCuenta("cta-12"), antes);
}

// A cloud without a place for the reason still takes the request off the
// queue: the plain acknowledgement follows.
TEST_F(LimitesMesero, SinColumnaDelMotivoElRechazoSeAcusaComoRecibido) {
  nube.fallar("PATCH", "/rest/v1/comandas_mesero", {.estado = 400, .cuerpo = R"({"message":"column"})"});
  solicitud("r-1", Json::array({itemMesero("Jugo", -5, 5, "B")}));
  EXPECT_THAT(procesar(), HasSubstr("[MeseroSync] Solicitud r-1 rechazada: línea 1: cantidad inválida"));
  EXPECT_EQ(filaEnNube("r-1").value("estado", ""), "recibido");
  EXPECT_EQ(estadoSolicitud("r-1"), "recibido||marcada");
  EXPECT_EQ(lineasDe("cta-12").size(), 1u);
}

// A re-linked till still holds the accounts of its former branch: no request
// reaches them, by reference, by an earlier request or by names.
TEST_F(LimitesMesero, UnaCuentaDeOtraSedeNoSeToca) {
  pedido({.id = "ajena", .mesa = "7", .nombre = "Mesa 7", .fecha = "-1 hours", .total = 6});
  sql("UPDATE Pedidos SET sede_id = 'S2' WHERE id = 'ajena'");
  linea("ajena", "A", "Arepa", 2, 3);
  const std::string antes = texto("SELECT printf('%.2f', total) || estado || nombre_eventual || "
                                  "IFNULL(estado_mesa, '') FROM Pedidos WHERE id = 'ajena'");
  solicitud("r-1", Json::array({itemMesero("Jugo", 1, 5, "B")}),
            {{"pos_cuenta_id", "ajena"}, {"mesa_identificador", "Mesa 7"}});
  solicitud("r-2", Json::array({itemMesero("Arepa", 1, 3, "A")}),
            {{"comentario_general", "[CANCELACION] [CUENTA_ID:ajena]"}, {"mesa_identificador", "Mesa 8"}});
  solicitud("r-3", Json(), {{"tipo", "alerta_pago"}, {"pos_cuenta_id", "ajena"}, {"mesa_identificador", "Mesa 8"},
                            {"comentario_general", "[PAGADO EN MESA]"}, {"metodo_pago_sugerido", "Zelle"}});
  solicitud("r-4", Json(), {{"tipo", "liberar_mesa"}, {"pos_cuenta_id", "ajena"}, {"mesa_identificador", "ajena"}});
  const std::string log = procesar();
  EXPECT_THAT(log, HasSubstr("Cancelación recibida para mesa Mesa 8 ignorada: no hay pedido abierto en POS"));
  EXPECT_EQ(texto("SELECT printf('%.2f', total) || estado || nombre_eventual || IFNULL(estado_mesa, '') FROM "
                  "Pedidos WHERE id = 'ajena'"),
            antes);
  EXPECT_EQ(lineasDe("ajena"), std::vector<std::string>{"Arepa x2 -0.00 r1"});
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido"), 0);
  // The round opened an account of this branch instead.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos WHERE sede_id = 'S1' AND id NOT IN ('cta-12')"), 1);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas WHERE estado = 'recibido'"), 4);
}

// A request of a thousand items and one with a name of 64 KB are refused
// at once; the round behind them is served in the same run.
TEST_F(LimitesMesero, UnaSolicitudGiganteSeRechazaYLasDemasSeAtienden) {
  Json muchos = Json::array();
  for (int i = 0; i < 1000; ++i) muchos.push_back(itemMesero("Arepa", 1, 3, "A"));
  solicitud("g-1", muchos);
  solicitud("g-2", Json::array({itemMesero(std::string(1 << 16, 'x'), 1, 3)}));
  solicitud("g-3", Json::array({itemMesero("Arepa", 1, 3, "A")}), {{"mesa_identificador", std::string(20000, 'm')}});
  solicitud("g-4", Json::array({itemMesero("Jugo", 1, 5, "B")}), {{"pos_cuenta_id", "cta-12"}});
  const std::string log = procesar();
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Solicitud g-1 rechazada: demasiados artículos: 1000 (como máximo 200)"));
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Solicitud g-2 rechazada: artículo 1: nombre demasiado largo: tiene 65536 bytes "
                             "(como máximo 16384)"));
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Solicitud g-3 rechazada: mesa_identificador demasiado largo: tiene 20000 "
                             "bytes (como máximo 16384)"));
  EXPECT_EQ(lineasDe("cta-12"), (std::vector<std::string>{"Arepa x2 -0.00 r1", "Jugo x1 -0.00 r2"}));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 1);
  EXPECT_EQ(tickets().size(), 1u);
  for (const char* id : {"g-1", "g-2", "g-3"}) EXPECT_EQ(filaEnNube(id).value("estado", ""), "rechazado") << id;
  EXPECT_EQ(filaEnNube("g-4").value("estado", ""), "recibido");
}

// A pre-bill of a table without an account prints from the request's own
// lines only when a sale would take them.
TEST_F(LimitesMesero, UnaPrecuentaConLineasFueraDeLimitesSeImprimeSinEllas) {
  solicitud("p-1", Json::array({itemMesero("Jugo", 1, 1e308, "B")}),
            {{"tipo", "precuenta"}, {"mesa_identificador", "Terraza"}});
  EXPECT_THAT(procesar(), HasSubstr("[MeseroSync] Precuenta de mesa Terraza: se imprime sin las líneas de la "
                                    "solicitud: línea 1: precio_unitario inválido"));
  const auto avisos = eventos("precuenta_impresa_remota");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0]["total"], 0);
}

TEST(LimitesComanda, LosTopesDeUnaSolicitud) {
  waiter::ComandaRemota c;
  EXPECT_FALSE(waiter::excesoDeComanda(c));
  c.comentario_general = std::string(waiter::kMaxBytesTextoComanda, 'a');
  EXPECT_FALSE(waiter::excesoDeComanda(c));
  c.comentario_general += "a";
  EXPECT_EQ(waiter::excesoDeComanda(c), "comentario_general demasiado largo: tiene 16385 bytes (como máximo 16384)");
  std::vector<waiter::ItemComandaExterna> items(waiter::kMaxItemsComanda, {"A", "Arepa", 1, 3, ""});
  EXPECT_FALSE(waiter::excesoDeItems(items));
  items.push_back(items.front());
  EXPECT_EQ(waiter::excesoDeItems(items), "demasiados artículos: 201 (como máximo 200)");
  items.pop_back();
  items.back().producto_id = std::string(waiter::kMaxBytesTextoComanda + 1, 'p');
  EXPECT_EQ(waiter::excesoDeItems(items), "artículo 200: producto_id demasiado largo: tiene 16385 bytes (como máximo 16384)");
}

// The handled mark cannot be added: nothing is handled (a repeat would be
// applied twice) and the next run tries again.
TEST_F(LimitesMesero, SinLaMarcaDeManejadasNoSeAtiendeNadaHastaQueExista) {
  sql("ALTER TABLE Comandas_Externas RENAME TO Comandas_Guardadas");
  sql("CREATE VIEW Comandas_Externas AS SELECT * FROM Comandas_Guardadas");
  solicitud("m-1", Json::array({itemMesero("Jugo", 1, 5, "B")}), {{"pos_cuenta_id", "cta-12"}});
  EXPECT_THAT(procesar(), HasSubstr("[MeseroSync] No se pudo preparar la marca de solicitudes manejadas; no se "
                                    "atiende ninguna solicitud hasta lograrlo"));
  EXPECT_EQ(lineasDe("cta-12").size(), 1u);
  EXPECT_EQ(filaEnNube("m-1").value("estado", ""), "pendiente");

  sql("DROP VIEW Comandas_Externas");
  sql("ALTER TABLE Comandas_Guardadas RENAME TO Comandas_Externas");
  // A pooled connection that read the view keeps it in its schema until it
  // next runs a statement, and a write prepared there first fails as a write
  // to a view. Nothing swaps a table for a view in a till: the database is
  // opened afresh, as a start of the program opens it.
  auto reabierta = bd::InitDB(carpeta / "tarvo.db");
  ASSERT_TRUE(reabierta.has_value()) << reabierta.error().mensaje;
  app.fijarDb(*reabierta);
  procesar();
  EXPECT_EQ(lineasDe("cta-12").size(), 2u);
  EXPECT_EQ(estadoSolicitud("m-1"), "recibido|cta-12|marcada");
  procesar();
  EXPECT_EQ(lineasDe("cta-12").size(), 2u);
}

}  // namespace
}  // namespace tarvo::pruebas
