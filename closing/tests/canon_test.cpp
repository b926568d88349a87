// One report name per payment method.
#include <gtest/gtest.h>

#include "closing/metodos/canon_metodos.h"

namespace tarvo::closing {
namespace {

using Lista = std::vector<std::string>;

TEST(CanonMetodos, CadaNombreASuNombreDeInforme) {
  // The odd case and outer blanks are deliberate: a match ignores both and returns the configured
  // spelling without the blanks, so "Mercantil" gives "MERCANTIL".
  const Lista configurados{"Banesco", "  MERCANTIL ", "pago móvil bdv"};
  struct Caso {
    const char* nombre;
    const char* esperado;
  };
  // Rules win over the configured list: "Transferencia Banesco" gives "Transferencia" although
  // "Banesco" is configured. Names that no rule and no configured method match come back trimmed,
  // with their own case, as "  Otro Banco " does.
  const Caso casos[] = {
      {"", "Otros"},
      {"   ", "Otros"},
      {"  EFECTIVO ", "Efectivo USD"},
      {"efectivo_bs", "Efectivo Bs"},
      {"Efectivo-Bs", "Efectivo Bs"},
      {"VES", "Efectivo Bs"},
      {"bs", "Efectivo Bs"},
      {"Bolivares", "Efectivo Bs"},
      {"USD", "Efectivo USD"},
      {"Dolares", "Efectivo USD"},
      {"USDT", "Binance Pay (USDT)"},
      {"Cuenta por cobrar", "Crédito"},
      {"FIADO", "Crédito"},
      {"Crédito", "Crédito"},
      {"CRÉDITO", "Crédito"},
      {"Tarjeta de Crédito", "Crédito"},
      {"Cortesía de la casa", "Cortesía"},
      {"Regalo", "Cortesía"},
      {"Biopago BDV", "Biopago"},
      {"Pago Movil", "Pago Móvil"},
      {"pago_movil", "Pago Móvil"},
      {"PAGO MOVIL", "Pago Móvil"},
      {"Punto de Venta Bs", "Punto de Venta"},
      {"Deposito", "Punto de Venta"},
      {"Reposo", "Punto de Venta"},
      {"Cashea USD", "Cashea"},
      {"zelle", "Zelle"},
      {"Transferencia Banesco", "Transferencia"},
      {"paypal", "PayPal"},
      // Accents in the key match no rule: back unchanged or as configured.
      {"Pago Móvil", "Pago Móvil"},
      {"PAGO MÓVIL BDV", "pago móvil bdv"},
      {"Débito", "Débito"},
      {"Depósito", "Depósito"},
      {"Dólares", "Dólares"},
      {"Mercantil", "MERCANTIL"},
      {"  Otro Banco ", "Otro Banco"},
      {"efectivo usd extra", "Efectivo USD"},
  };
  for (const auto& c : casos) {
    // EXPECT_EQ lets the loop go on after a failure, so the trace tells which name failed.
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(normalizarNombreMetodoCierre(c.nombre, configurados), c.esperado);
  }
  // Without a configured list the same name keeps the spelling it came with.
  EXPECT_EQ(normalizarNombreMetodoCierre("Mercantil", {}), "Mercantil");
}

TEST(CanonMetodos, LaMemoriaDevuelveLoMismoQueLaFuncion) {
  CanonMetodos canon(Lista{"  MERCANTIL "});
  // The second round asks for names already resolved, so a remembered answer must equal the first
  // one. One name resolves through the configured list, the other through a rule.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(canon("mercantil"), "MERCANTIL");
    EXPECT_EQ(canon("Pago Movil"), "Pago Móvil");
  }
}

}  // namespace
}  // namespace tarvo::closing
