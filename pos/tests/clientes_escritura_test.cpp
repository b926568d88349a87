// The customer writers: validation, the local change, and the row queued
// for the cloud in the same transaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>

#include "pos/clientes/clientes.h"
#include "pos/tests/clientes_entorno.h"

namespace tarvo::pos {
namespace {

using nlohmann::json;
using pruebas::ClienteGuardado;

// A lower-case version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
const std::regex kUUID("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// "cli_lista_<customer id>_<Unix time in ns>"
bool idDeLista(const std::string& id, const std::string& cliente) {
  const std::string prefijo = "cli_lista_" + cliente + "_";
  if (!id.starts_with(prefijo)) return false;
  const std::string ns = id.substr(prefijo.size());
  // Nanoseconds since 1970 take 19 digits: 10 for the seconds and 9 for the fraction. The length
  // check also rejects an empty suffix, for which all_of alone would be true.
  return ns.size() >= 19 && std::all_of(ns.begin(), ns.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class EscrituraClientesTest : public pruebas::EntornoClientes {};

TEST_F(EscrituraClientesTest, AsignarListaValidaCambiaYEncolaElParche) {
  struct Caso {
    const char* nombre;
    const char* empresa;
    const char* cliente;
    const char* lista;
    const char* error;       // null: succeeds
    const char* listaFinal;  // of the customer named
    json payload;            // null: no row queued
    const char* entidad;
  };
  // The first four cases are refused and must leave the list at "lx" with nothing queued. " l1 "
  // is trimmed. An empty list is stored locally as an empty string but sent to the cloud as null.
  // A company of blanks counts as none. In the last case the values go into a query string, so the
  // space becomes %20, & becomes %26 and / becomes %2F.
  const Caso casos[] = {
      {"sin cliente", "e1", "  ", "l1", "Selecciona un cliente válido antes de asignar una tarifa.", "lx", nullptr, ""},
      {"lista inactiva", "e1", "c1", "l0", "La lista de precios seleccionada no está activa.", "lx", nullptr, ""},
      {"lista desconocida", "e1", "c1", "nada", "La lista de precios seleccionada no está activa.", "lx", nullptr, ""},
      {"cliente desconocido", "e1", "zz", "l1", "Cliente no encontrado en la base de datos local.", "lx", nullptr, ""},
      {"lista activa", "e1", "c1", " l1 ", nullptr, "l1", json{{"lista_precio_id", "l1"}},
       "clientes?or=(id.eq.c1,id_pos.eq.c1)&empresa_id=eq.e1"},
      {"lista vacía la quita", "e1", "c1", "", nullptr, "", json{{"lista_precio_id", nullptr}},
       "clientes?or=(id.eq.c1,id_pos.eq.c1)&empresa_id=eq.e1"},
      {"sin empresa: solo local", " ", "c1", "l1", nullptr, "l1", nullptr, ""},
      {"valores escapados en la consulta", "e/1", "c 1&x", "l1", nullptr, "l1", json{{"lista_precio_id", "l1"}},
       "clientes?or=(id.eq.c%201%26x,id_pos.eq.c%201%26x)&empresa_id=eq.e%2F1"},
  };
  // Seeded once, outside the loop, because the loop clears only customers and the outbox.
  lista("l1", true);
  lista("l0", false);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Clientes");
    sql("DELETE FROM Sync_Outbox");
    cliente("c1", "Ana", "V-1", std::nullopt, "lx");
    cliente("c 1&x", "Otro", "V-2", std::nullopt, "lx");
    empresa(c.empresa);

    auto r = AsignarListaPrecioCliente(app, c.cliente, c.lista);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().mensaje, c.error);
    } else {
      EXPECT_TRUE(r) << r.error().mensaje;
    }
    // Cases with a blank or unknown customer have no row of their own to look at, so they check
    // that "c1" was left alone.
    const std::string afectado = std::string(c.cliente) == "c 1&x" ? "c 1&x" : "c1";
    // Read after failures too, to show that a refused call did not change the list.
    EXPECT_EQ(guardado(afectado)->lista_precio_id, c.listaFinal);
    auto filas = outbox();
    if (c.payload.is_null()) {
      EXPECT_TRUE(filas.empty());
      continue;
    }
    ASSERT_EQ(filas.size(), 1u);
    // This is a partial change: the entity carries the filter that picks the customer, and the
    // payload holds only the changed column.
    EXPECT_EQ(filas[0].operacion, "UPDATE");
    EXPECT_EQ(filas[0].entidad, c.entidad);
    EXPECT_EQ(filas[0].payload, c.payload);
    // The row id uses the customer id as it is, not the escaped form in the entity.
    EXPECT_TRUE(idDeLista(filas[0].id, afectado)) << filas[0].id;
  }
}

TEST_F(EscrituraClientesTest, ActualizarSobrescribeTalCualYEncola) {
  empresa("e1");
  cliente("c1", "Ana", "V-1", "0414", "lx");
  // Both calls are refused before anything is written or queued. A name of blanks counts as
  // missing.
  EXPECT_EQ(ActualizarCliente(app, "", "V-1", "Ana", "").error().mensaje, "id y nombre son requeridos");
  EXPECT_EQ(ActualizarCliente(app, "c1", "V-1", "  ", "").error().mensaje, "id y nombre son requeridos");
  EXPECT_TRUE(outbox().empty());

  // The id and name are trimmed. The empty document and phone overwrite the stored "V-1" and
  // "0414", unlike GuardarClienteLocal, which keeps a stored value when given an empty one. The
  // price list is not touched.
  ASSERT_TRUE(ActualizarCliente(app, " c1 ", "", " Ana Vera ", ""));
  EXPECT_EQ(guardado("c1"), (ClienteGuardado{"Ana Vera", "", "", "lx"}));
  auto filas = outbox();
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0].entidad, "clientes");
  EXPECT_EQ(filas[0].operacion, "UPSERT");
  EXPECT_TRUE(std::regex_match(filas[0].id, kUUID)) << filas[0].id;
  // Key order is the payload's own; "/" and accents stay as written.
  EXPECT_EQ(filas[0].texto,
            R"({"id":"c1","id_pos":"c1","nombre":"Ana Vera","rif_cedula":"","telefono":"","empresa_id":"e1"})");

  ASSERT_TRUE(ActualizarCliente(app, "c1", "V-1", "Ñoño / Ñaña", "1"));
  EXPECT_EQ(outbox().back().payload["nombre"], "Ñoño / Ñaña");
  EXPECT_NE(outbox().back().texto.find("Ñoño / Ñaña"), std::string::npos);
}

TEST_F(EscrituraClientesTest, GuardarBuscaPorDocumentoOPorNombreYEncolaLoQueQuedaGuardado) {
  struct Caso {
    const char* nombre;
    const char* doc;
    const char* nom;
    const char* tel;
    const char* id;  // "*": a new customer
    ClienteGuardado queda;
  };
  // A document matches exactly or by its digits: "20111222" finds "V-20.111.222", and the typed
  // form replaces the stored one. "V-123" has only three digits, so it does not find "123" and
  // makes a new customer. Without a document the name decides, ignoring outer blanks and ASCII
  // case only, so "josé" does not find "JOSÉ". An empty phone or document keeps the stored one.
  const Caso casos[] = {
      {"documento existente, teléfono vacío", "20111222", "Ana María", "", "c1",
       {"Ana María", "20111222", "0414-1", ""}},
      {"documento existente, teléfono nuevo", "V-20.111.222", "Ana", "0424-9", "c1", {"Ana", "V-20.111.222", "0424-9", ""}},
      {"prefijo en minúscula", "v-20111222", "Ana", "", "c1", {"Ana", "v-20111222", "0414-1", ""}},
      {"sin documento, nombre sin importar mayúsculas ni blancos", "", " pedro PEREZ ", "", "c2",
       {"pedro PEREZ", "<NULL>", "0212-2", ""}},
      {"sin documento: el documento guardado se queda", "", "Ana Pérez", "1", "c1",
       {"Ana Pérez", "V-20.111.222", "1", ""}},
      {"JOSÉ y josé son nombres distintos", "", "josé", "1", "*", {"josé", "", "1", ""}},
      {"documento corto: solo exacto", "V-123", "Nuevo", "", "*", {"Nuevo", "V-123", "", ""}},
      {"documento corto exacto", " e-9 ", "Eva", "", "c3", {"Eva", "e-9", "5", ""}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Every case starts from the same four customers, since the one before may have changed or
    // added a row.
    sql("DELETE FROM Clientes");
    sql("DELETE FROM Sync_Outbox");
    empresa("e1");
    cliente("c1", "Ana Pérez", "V-20.111.222", "0414-1");
    cliente("c2", "  PEDRO perez ", std::nullopt, "0212-2");
    cliente("c3", "JOSÉ", "E-9", "5");
    cliente("c4", "Sin doc 123", "123");

    auto r = GuardarClienteLocal(app, c.doc, c.nom, c.tel);
    ASSERT_TRUE(r) << r.error().mensaje;
    if (std::string(c.id) == "*") {
      EXPECT_TRUE(std::regex_match(*r, kUUID)) << *r;
      // The four seeded customers plus the new one; a match below must leave the count at four.
      EXPECT_EQ(contarClientes(), 5);
    } else {
      EXPECT_EQ(*r, c.id);
      EXPECT_EQ(contarClientes(), 4);
    }
    EXPECT_EQ(guardado(*r), c.queda);

    auto filas = outbox();
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].entidad, "clientes");
    EXPECT_EQ(filas[0].operacion, "UPSERT");
    // A column that is NULL locally goes to the cloud as an empty string.
    auto sinNulo = [](const std::string& s) { return s == "<NULL>" ? std::string() : s; };
    // The payload carries what ended up stored, not the arguments: in the first case the phone
    // argument is empty but "0414-1" is sent.
    EXPECT_EQ(filas[0].payload, (json{{"id", *r}, {"id_pos", *r}, {"nombre", c.queda.nombre},
                                      {"rif_cedula", sinNulo(c.queda.rif_cedula)},
                                      {"telefono", sinNulo(c.queda.telefono)}, {"empresa_id", "e1"}}));
  }
}

TEST_F(EscrituraClientesTest, GuardarSinNombreNoEscribeNada) {
  empresa("e1");
  auto r = GuardarClienteLocal(app, "V-1", "   ", "0414");
  // A blank name is not an error: the call succeeds and returns an empty id, and nothing is stored
  // or queued.
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "");
  EXPECT_EQ(contarClientes(), 0);
  EXPECT_TRUE(outbox().empty());
}

TEST_F(EscrituraClientesTest, SinEmpresaNingunEscritorEncola) {
  lista("l1", true);
  cliente("c1", "Ana", "V-1");
  // No company is set in this test, so the three writers change the local rows and queue nothing.
  ASSERT_TRUE(AsignarListaPrecioCliente(app, "c1", "l1"));
  ASSERT_TRUE(ActualizarCliente(app, "c1", "V-1", "Ana Vera", ""));
  auto id = GuardarClienteLocal(app, "V-2", "Luis", "");
  ASSERT_TRUE(id);
  // The list from the first call survives the second, which writes only the name, document and
  // phone.
  EXPECT_EQ(guardado("c1"), (ClienteGuardado{"Ana Vera", "V-1", "", "l1"}));
  EXPECT_EQ(guardado(*id)->nombre, "Luis");
  EXPECT_TRUE(outbox().empty());
}

// A row that cannot be queued fails the writer with the database's error and
// undoes its local change.
TEST_F(EscrituraClientesTest, SiNoSePuedeEncolarNadaCambia) {
  // The writers return different result types, so each is wrapped to give Resultado<void>; for
  // GuardarClienteLocal the id is dropped and the error passed on.
  struct Caso {
    const char* nombre;
    std::function<Resultado<void>(App&)> escribir;
  };
  const Caso casos[] = {
      {"asignar lista", [](App& a) { return AsignarListaPrecioCliente(a, "c1", "l1"); }},
      {"actualizar", [](App& a) { return ActualizarCliente(a, "c1", "V-9", "Otro", "9"); }},
      {"guardar existente",
       [](App& a) -> Resultado<void> {
         auto r = GuardarClienteLocal(a, "V-1", "Otro", "9");
         if (!r) return fallo(r.error());
         return {};
       }},
      {"guardar nuevo",
       [](App& a) -> Resultado<void> {
         auto r = GuardarClienteLocal(a, "V-777", "Nuevo", "");
         if (!r) return fallo(r.error());
         return {};
       }},
  };
  // Needed for the test to mean anything: without a company nothing is queued and the trigger
  // would never fire.
  empresa("e1");
  lista("l1", true);
  cliente("c1", "Ana", "V-1", "0414", "lx");
  outboxRoto();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = c.escribir(app);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().mensaje.find("outbox roto"), std::string::npos) << r.error().mensaje;
    EXPECT_EQ(r.error().tipo, TipoError::BaseDatos);
    // The customer is seeded once for all the cases, so a change that one of them failed to undo
    // would also show up in the next.
    EXPECT_EQ(guardado("c1"), (ClienteGuardado{"Ana", "V-1", "0414", "lx"}));
    // Also shows that the new customer "V-777" was not left behind.
    EXPECT_EQ(contarClientes(), 1);
  }
}

}  // namespace
}  // namespace tarvo::pos
