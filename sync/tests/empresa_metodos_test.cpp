/*
 * A company's answer is written over its payment methods and local settings, and a branch's answer
 * over the closing mode, to pin what each field does when it is empty, missing or of the wrong
 * type. Bodies go through their decoder and straight into the writer inside a transaction, and the
 * result is read back with SQL. Rows set up beforehand show what an answer leaves alone.
 */
#include <gtest/gtest.h>

#include "sync/bajada/empresa_metodos.h"
#include "sync/tests/bajada_entorno.h"

namespace tarvo::sync::bajada {
namespace {

class EmpresaMetodosTest : public pruebas::EntornoBaseDatos {
 protected:
  int escribir(const std::string& cuerpo) {
    int n = -1;
    enTransaccion([&](bd::Enlace& tx) { n = escribirEmpresaYMetodos(tx, decodificarEmpresas(cuerpo)); });
    return n;
  }
  // A method's id is "mp_" followed by its name as the cloud sends it, spaces and accents
  // included, so the name is enough to find the row.
  std::string metodo(const std::string& nombre) {
    return valor("SELECT canal || ' / ' || requiere_banco || ' / ' || IFNULL(sede_id, '∅') || ' / ' || activo "
                 "FROM Metodos_Pago WHERE id = ?",
                 {"mp_" + nombre});
  }
};

TEST_F(EmpresaMetodosTest, CanalYBancoPorConfiguracionOPorNombre) {
  sql("INSERT INTO Metodos_Pago (id, nombre, activo, sede_id, requiere_banco, canal) "
      "VALUES ('mp_Viejo', 'Viejo', 1, 'S2', 1, 'ZELLE')");
  // A usable configuration entry beats what the name suggests: Binance USDT becomes CRIPTO, and
  // Zelle Empresa needs no bank although its channel still comes from its name. The empty channel
  // and the "si" given for Efectivo Bs are not usable, so that method falls back to its name and
  // gets OTRO without a bank.
  const int n = escribir(R"([{
    "metodos_pago": ["PAGO MÓVIL", "Tarjeta Débito", "Binance USDT", "Transferencia Banesco", "Depósito Caja",
                     "Deposito Caja", "Zelle Empresa", "Efectivo Bs", "Cashea"],
    "catalogo_config": {
      "metodos_canales": {"Binance USDT": "CRIPTO", "Efectivo Bs": ""},
      "metodos_requiere_banco": {"Zelle Empresa": false, "Efectivo Bs": "si"},
      "metodos_sedes": {"Zelle Empresa": "S9"}}}])");
  EXPECT_EQ(n, 9);
  // One accent separates the two deposit names and they land apart: "Deposito" contains the
  // letters "pos" and gives PUNTO, "Depósito" does not and gives OTRO.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"PAGO MÓVIL", "PAGO_MOVIL / 1 /  / 1"},
      {"Tarjeta Débito", "PUNTO / 1 /  / 1"},
      {"Binance USDT", "CRIPTO / 1 /  / 1"},
      {"Transferencia Banesco", "TRANSFERENCIA / 1 /  / 1"},
      {"Depósito Caja", "OTRO / 0 /  / 1"},
      {"Deposito Caja", "PUNTO / 1 /  / 1"},
      {"Zelle Empresa", "ZELLE / 0 / S9 / 1"},
      {"Efectivo Bs", "OTRO / 0 /  / 1"},
      {"Cashea", "OTRO / 0 /  / 1"},
      {"Viejo", "ZELLE / 1 / S2 / 0"},  // missing from the list: off, the rest as it was
  };
  for (const auto& [nombre, esperado] : casos) EXPECT_EQ(metodo(nombre), esperado) << nombre;
  EXPECT_EQ(valor("SELECT nombre FROM Metodos_Pago WHERE id = 'mp_PAGO MÓVIL'"), "PAGO MÓVIL");
}

// An empty time zone keeps the stored one, but a missing name is written as empty, so the second
// answer wipes "Sabor". That answer also holds two companies, and the first one counts.
TEST_F(EmpresaMetodosTest, AjustesDeLaEmpresa) {
  sql("UPDATE Configuracion_Local SET zona_horaria = 'America/Bogota'");
  escribir(R"([{"zona_horaria":"","nombre_comercial":"Sabor","moneda":"VES","rubro":"RESTAURANTE"}])");
  EXPECT_EQ(valor("SELECT zona_horaria || ' ' || nombre_local || ' ' || moneda_principal || ' ' || modo_operacion "
                  "FROM Configuracion_Local"),
            "America/Bogota Sabor VES RESTAURANTE");
  escribir(R"([{"zona_horaria":"America/Panama"}, {"zona_horaria":"Europe/Madrid"}])");
  EXPECT_EQ(valor("SELECT zona_horaria || '|' || nombre_local FROM Configuracion_Local"), "America/Panama|");
}

TEST_F(EmpresaMetodosTest, RespuestasSinEmpresaNoTocanNadaYUnaListaVaciaApagaTodo) {
  sql("INSERT INTO Metodos_Pago (id, nombre, activo) VALUES ('mp_A', 'A', 1)");
  sql("UPDATE Configuracion_Local SET nombre_local = 'Antes'");
  // None of these yields a company: one is empty, one is not JSON, and in the last a number among
  // the methods rejects the whole answer.
  for (const char* cuerpo : {"[]", "no es JSON", R"([{"metodos_pago":[1]}])"}) {
    EXPECT_EQ(escribir(cuerpo), 0) << cuerpo;
    EXPECT_EQ(valor("SELECT activo FROM Metodos_Pago WHERE id = 'mp_A'"), "1") << cuerpo;
    EXPECT_EQ(valor("SELECT nombre_local FROM Configuracion_Local"), "Antes") << cuerpo;
  }
  // A company with an empty list is a real answer and switches every method off. It returns 0 just
  // as the failures do, so the count alone cannot tell them apart.
  EXPECT_EQ(escribir(R"([{"metodos_pago":[]}])"), 0);
  EXPECT_EQ(valor("SELECT activo FROM Metodos_Pago WHERE id = 'mp_A'"), "0");
}

TEST_F(EmpresaMetodosTest, ModoDeCierre) {
  struct Caso {
    std::optional<std::string> cuerpo;  // absent: the read failed
    std::string modo;
  };
  // The cases share one row and run in order, so their order matters: the last three expect the
  // GENERAL left by the case before them, which shows that nothing was written. Spaces and letter
  // case are ignored, and a text that is not exactly GENERAL after that, "GENERALES" or an empty
  // one, gives TURNOS.
  const std::vector<Caso> casos = {
      {R"([{"modo_cierre":"  General  "}])", "GENERAL"}, {R"([{"modo_cierre":"Turnos"}])", "TURNOS"},
      {R"([{"modo_cierre":"general"}])", "GENERAL"},     {R"([{"modo_cierre":""}])", "TURNOS"},
      {R"([{"modo_cierre":"GENERAL"}])", "GENERAL"},     {R"([{"modo_cierre":"GENERALES"}])", "TURNOS"},
      {R"([{"modo_cierre":"GENERAL"}])", "GENERAL"},     {"[]", "GENERAL"},
      {"no es JSON", "GENERAL"},                         {std::nullopt, "GENERAL"},
  };
  for (const auto& c : casos) {
    enTransaccion([&](bd::Enlace& tx) {
      escribirModoCierre(tx, c.cuerpo ? decodificarSedes(*c.cuerpo) : std::nullopt);
    });
    EXPECT_EQ(valor("SELECT modo_cierre FROM Configuracion_Local"), c.modo) << c.cuerpo.value_or("(falló)");
  }
}

}  // namespace
}  // namespace tarvo::sync::bajada
