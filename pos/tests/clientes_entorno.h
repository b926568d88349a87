/*
 * Lets a test put rows in place with plain SQL, run the customer code on the shared App and then
 * compare what the tables hold. SetUp has to run first, because the helpers reach the database
 * through app.db(). Seeding goes through sql(), which reports a failed statement as a test
 * failure, and reads copy rows into plain structs that can be compared whole.
 */
#pragma once
// Customer tests: a fresh in-memory database with its seeds, an App on it,
// and helpers to seed customers and lists and to read what was queued.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"

namespace tarvo::pruebas {

// texto is the payload exactly as queued and payload the same text parsed. Key order and escaping
// can be checked only on the text, since parsing loses them.
struct FilaOutbox {
  std::string id, entidad, operacion, texto;
  nlohmann::json payload;
};

struct ClienteGuardado {
  std::string nombre, rif_cedula, telefono, lista_precio_id;
  bool operator==(const ClienteGuardado&) const = default;
};

class EntornoClientes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = bd::InitDB(":memory:");
    ASSERT_TRUE(db) << db.error().mensaje;
    app.fijarDb(*db);
  }

  void sql(const std::string& s, std::initializer_list<bd::Valor> args = {}) {
    auto r = app.db()->ejecutar(s, args);
    ASSERT_TRUE(r) << s << ": " << r.error().mensaje;
  }

  // A missing document or phone is stored as NULL, which differs from an empty string; the price
  // list defaults to empty, not NULL.
  void cliente(const std::string& id, const std::string& nombre, std::optional<std::string> doc = std::nullopt,
               std::optional<std::string> tel = std::nullopt, const std::string& lista = "") {
    sql("INSERT INTO Clientes (id, nombre, rif_cedula, telefono, lista_precio_id) VALUES (?, ?, ?, ?, ?)",
        {id, nombre, doc, tel, lista});
  }

  void lista(const std::string& id, bool activa) {
    sql("INSERT INTO Listas_Precios (id, nombre, estado_activo) VALUES (?, ?, ?)", {id, "Lista " + id, activa});
  }

  void empresa(const std::string& e) { sql("UPDATE Configuracion_Local SET empresa_id = ? WHERE id = 1", {e}); }

  // Every queued insert fails, as a full or broken outbox would.
  void outboxRoto() {
    sql("CREATE TRIGGER outbox_roto BEFORE INSERT ON Sync_Outbox BEGIN SELECT RAISE(ABORT, 'outbox roto'); END");
  }

  std::vector<FilaOutbox> outbox() {
    std::vector<FilaOutbox> v;
    // Rowid order is the order in which the rows were queued.
    auto r = app.db()->consultar("SELECT id, entidad, operacion, payload_json FROM Sync_Outbox ORDER BY rowid", {},
                                 [&](const bd::Fila& f) {
                                   v.push_back({f.texto(0), f.texto(1), f.texto(2), f.texto(3),
                                                nlohmann::json::parse(f.texto(3))});
                                 });
    EXPECT_TRUE(r);
    return v;
  }

  std::optional<ClienteGuardado> guardado(const std::string& id) {
    std::optional<ClienteGuardado> c;
    // NULL is read as the text <NULL>, so a test can tell it from an empty string. An unknown id
    // leaves the optional empty.
    auto r = app.db()->consultarFila(
        "SELECT nombre, COALESCE(rif_cedula, '<NULL>'), COALESCE(telefono, '<NULL>'), "
        "COALESCE(lista_precio_id, '<NULL>') FROM Clientes WHERE id = ?",
        {id}, [&](const bd::Fila& f) { c = ClienteGuardado{f.texto(0), f.texto(1), f.texto(2), f.texto(3)}; });
    EXPECT_TRUE(r);
    return c;
  }

  int64_t contarClientes() {
    // Starts at -1 so that a failed read is not taken for an empty table.
    int64_t n = -1;
    (void)app.db()->consultarFila("SELECT COUNT(*) FROM Clientes", {}, [&](const bd::Fila& f) { n = f.entero(0); });
    return n;
  }

  App app{nullptr, nullptr};
};

}  // namespace tarvo::pruebas
