// What a waiter's round reads from the request before it saves: the
// customer typed with its document and phone, the local customer a document
// names, and the name a new account takes.
#include <gtest/gtest.h>

#include "waiter/manejadores/cliente_mesero.h"
#include "waiter/manejadores/nombre_cuenta.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

// Feeds tables of cases to the functions that turn a waiter's typed text into account data. The
// customer text is cut at its document and phone marks, and of two phones the first is kept. The
// account's name depends on the cleaned table, on whether the order comes from Sovantela, and on
// the customer. Only the search by document needs the local database, so it alone uses a fixture.
TEST(RondaMesero, ElClienteTecleadoSeParteEnNombreDocumentoYTelefono) {
  struct Caso {
    std::string texto, nombre, documento, telefono;
  };
  for (const auto& c : {Caso{"Ana - CI/NIT: V-123 - Tel: 0414", "Ana", "V-123", "0414"},
                        Caso{"Ana - CI/NIT: 9876543", "Ana", "9876543", ""},
                        Caso{"Ana - Tel: 0414", "Ana", "", "0414"},
                        Caso{"  Ana Pérez  ", "Ana Pérez", "", ""},
                        Caso{"Ana - Tel: 0414 - Tel: 0412", "Ana", "", "0414"},
                        Caso{"", "", "", ""}}) {
    const auto r = waiter::leerClienteMesero(c.texto);
    EXPECT_EQ(r.nombre, c.nombre) << c.texto;
    EXPECT_EQ(r.documento, c.documento) << c.texto;
    EXPECT_EQ(r.telefono, c.telefono) << c.texto;
  }
}

TEST(RondaMesero, ElNombreDeUnaCuentaNueva) {
  struct Caso {
    std::string guardado, mesa, mesero, cliente, esperado;
  };
  // A stored name wins over everything. A table marked as unassigned counts as none, leaving the
  // customer or "Orden". "Mesa" is put before a physical table such as "12", but not before
  // "delivery norte". The customer is left out when it repeats the table, or, in a Sovantela
  // order, when the text already contains it: "Pedido 55 Ana" with "ana" stays as it is.
  for (const auto& c : {Caso{"", "12", "Luis", "", "Mesa 12"},
                        Caso{"", "Mesa 12", "Luis", "", "Mesa 12"},
                        Caso{"", "sin asignar", "Luis", "Ana", "Ana"},
                        Caso{"", "SIN_ASIGNAR", "Luis", "", "Orden"},
                        Caso{"", "delivery norte", "Luis", "Ana", "delivery norte - Ana"},
                        Caso{"", "Terraza", "Luis", "Terraza", "Mesa Terraza"},
                        Caso{"", "Barra 3", "Luis", "Luis", "Mesa Barra 3 - Luis"},
                        Caso{"", "Barra 3", "Luis", "Pedro", "Mesa Barra 3 - Pedro"},
                        Caso{"", "Mesa 7", "Luis", "mesa 7", "Mesa 7"},
                        Caso{"Mesa 7 - Ana", "9", "Luis", "Pedro", "Mesa 7 - Ana"},
                        Caso{"", "Pedido 55", "Sovantela Bot", "", "Pedido 55"},
                        Caso{"", "Pedido 55", "Sovantela Bot", "Ana", "Pedido 55 - Ana"},
                        Caso{"", "Pedido 55 Ana", "Sovantela Bot", "ana", "Pedido 55 Ana"}}) {
    // The table is cleaned first because both the origin check and the name work on the result.
    const std::string mesa = waiter::mesaDeRonda(c.mesa);
    const waiter::DatosNombreCuenta d{c.guardado, waiter::esPedidoSovantela(mesa, c.mesero), mesa, c.cliente};
    EXPECT_EQ(waiter::nombreCuentaMesero(d), c.esperado) << c.mesa << " / " << c.cliente;
  }
  EXPECT_TRUE(waiter::esPedidoSovantela("", "SOVANTELA"));
  for (const char* si : {"terraza", " Barra", "m-2", "7", "VIP 1", "zona a"}) EXPECT_TRUE(waiter::esMesaFisica(si)) << si;
  for (const char* no : {"", "salón", "balcón", "Ana", "patio"}) EXPECT_FALSE(waiter::esMesaFisica(no)) << no;
}

class ClientePorCedula : public EntornoVivo {};

TEST_F(ClientePorCedula, ElDocumentoEncuentraAlClienteGuardado) {
  struct Caso {
    std::string documento, guardado;
    bool encontrado;
  };
  // Dots, blanks and case do not count, and the letter may differ: V-12.345.678 finds
  // E-12.345.678. The hyphen does count, so a stored V12345678 is not found.
  for (const auto& c : {Caso{"V-12.345.678", "12345678", true}, Caso{"V-12.345.678", "V-12345678", true},
                        Caso{"V-12.345.678", "E-12.345.678", true}, Caso{"v-12 345 678", " j-12.345.678 ", true},
                        Caso{"V-12.345.678", "V12345678", false}, Caso{"12345678", "12345678-9", false},
                        Caso{"123", "123", true}, Caso{"ab1", "AB1", true}, Caso{"123", "V-123", false},
                        Caso{"'; DROP TABLE Clientes; --", "x", false}, Caso{"", "", false}}) {
    // One row per case, so the answer is c1 or nothing. It would also fail after the DROP TABLE
    // case if that text had run as SQL.
    sql("DELETE FROM Clientes");
    sql("INSERT INTO Clientes (id, nombre, rif_cedula) VALUES ('c1', 'Ana', ?)", {c.guardado});
    EXPECT_EQ(waiter::buscarClientePorCedulaExacta(app, c.documento), c.encontrado ? "c1" : "")
        << c.documento << " / " << c.guardado;
  }
}

}  // namespace
}  // namespace tarvo::pruebas
