/*
 * Decoded answers about bank accounts, clients and user profiles are written to the local database
 * and the rows read back, to pin what each answer may change. JSON text goes through a decoder,
 * and its result, an empty optional included, goes to the writer inside a transaction. Users take
 * one more step: calcularPines turns the profiles' PINs into results before the transaction opens,
 * and the writer receives profiles and results side by side. States that JSON cannot produce, such
 * as a hash that failed, are built by hand. In the queries ∅ stands for a database null, to tell
 * it from an empty text.
 */
#include <gtest/gtest.h>

#include "core/sesion/pines.h"
#include "platform/bcrypt/bcrypt.h"
#include "sync/bajada/directorio.h"
#include "sync/tests/bajada_entorno.h"

namespace tarvo::sync::bajada {
namespace {

class DirectorioTest : public pruebas::EntornoBaseDatos {
 protected:
  // Runs the full path for users: decode, hash, write. Hashing is done before the transaction
  // opens, so the slow bcrypt work does not hold it. A body that does not decode still reaches the
  // writer, as an empty optional with no PIN results. The return value is the writer's own count.
  int usuarios(const std::string& cuerpo) {
    auto perfiles = decodificarPerfiles(cuerpo);
    auto pines = perfiles ? calcularPines(*perfiles) : std::vector<PinCalculado>{};
    int n = -1;
    enTransaccion([&](bd::Enlace& tx) { n = escribirUsuarios(tx, perfiles, pines); });
    return n;
  }
  std::string pin(const std::string& id) { return valor("SELECT IFNULL(pin_hash, '∅') FROM Usuarios WHERE id = ?", {id}); }
};

// A failed read and an empty answer must not be confused. "error" does not decode, so the old
// account stays; a good answer replaces the whole table, which is why "vieja" is gone once c1
// arrives; "[]" is a good answer too and leaves the table empty.
TEST_F(DirectorioTest, CuentasSeReemplazanEnteras) {
  sql("INSERT INTO Cuentas_Bancarias (id, alias, canal, banco) VALUES ('vieja', 'V', 'ZELLE', 'B')");
  auto escribir = [&](const std::string& cuerpo) {
    enTransaccion([&](bd::Enlace& tx) { escribirCuentas(tx, decodificarCuentas(cuerpo)); });
  };
  escribir("error");
  EXPECT_EQ(filas("SELECT id FROM Cuentas_Bancarias"), std::vector<std::string>{"vieja"});
  escribir(R"([{"id":"c1","alias":"Mercantil","canal":"PAGO_MOVIL","banco":"Mercantil","cedula_rif":null,
                "telefono":"0414","correo_o_identificador":null,"titular":"Tienda","sede_id":"s2","activo":true}])");
  EXPECT_EQ(filas("SELECT id, alias, canal, banco, cedula_rif, telefono, correo_o_identificador, titular, sede_id, "
                  "activo FROM Cuentas_Bancarias ORDER BY id"),
            std::vector<std::string>{"c1|Mercantil|PAGO_MOVIL|Mercantil||0414||Tienda|s2|1"});
  escribir("[]");
  EXPECT_TRUE(filas("SELECT id FROM Cuentas_Bancarias").empty());
}

// A null from the cloud overwrites: k1 had a phone and ends with none. A key that is missing, as
// rif_cedula is for k2, is stored as null as well. The price list differs from the other columns,
// since its null is stored as an empty text and " lm " loses its spaces. The count of 2 covers one
// updated row and one new one.
TEST_F(DirectorioTest, ClientesConSusNulos) {
  sql("INSERT INTO Clientes (id, nombre, telefono) VALUES ('k1', 'Antes', '0412')");
  int n = -1;
  enTransaccion([&](bd::Enlace& tx) {
    n = escribirClientes(tx, decodificarClientes(R"([
      {"id":"k1","nombre":"Ana","rif_cedula":"V-1","telefono":null,"email":null,"lista_precio_id":null},
      {"id":"k2","nombre":"Luis","email":"l@x","lista_precio_id":" lm "}])"));
  });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(filas("SELECT id, nombre, IFNULL(rif_cedula, '∅'), IFNULL(telefono, '∅'), IFNULL(email, '∅'), "
                  "IFNULL(lista_precio_id, '∅') FROM Clientes ORDER BY id"),
            (std::vector<std::string>{"k1|Ana|V-1|∅|∅|", "k2|Luis|∅|∅|l@x|lm"}));
}

// As with products: each column changed alone, to a value or to null, and back.
TEST_F(DirectorioTest, UnaColumnaDelClienteQueCambiaSolaSeEscribe) {
  // No column of the base row is null, so a change to null is always visible. A writer that skips
  // unchanged rows but forgets to compare one column would fail in that column's case.
  const pruebas::Json base = {{"id", "k1"},     {"nombre", "Ana"}, {"rif_cedula", "V-1"},
                              {"telefono", "0412"}, {"email", "a@x"}, {"lista_precio_id", "lm"}};
  const std::string filaBase = "k1|Ana|V-1|0412|a@x|lm";
  auto escribir = [&](const pruebas::Json& cliente) {
    enTransaccion([&](bd::Enlace& tx) {
      EXPECT_EQ(escribirClientes(tx, decodificarClientes(pruebas::Json::array({cliente}).dump())), 1);
    });
    return filas("SELECT id, nombre, IFNULL(rif_cedula, '∅'), IFNULL(telefono, '∅'), IFNULL(email, '∅'), "
                 "IFNULL(lista_precio_id, '∅') FROM Clientes");
  };
  const std::vector<std::pair<pruebas::Json, std::string>> casos = {
      {{{"nombre", "Ana María"}}, "k1|Ana María|V-1|0412|a@x|lm"},
      {{{"rif_cedula", nullptr}}, "k1|Ana|∅|0412|a@x|lm"},
      {{{"telefono", "0414"}}, "k1|Ana|V-1|0414|a@x|lm"},
      {{{"email", nullptr}}, "k1|Ana|V-1|0412|∅|lm"},
      {{{"lista_precio_id", "l2"}}, "k1|Ana|V-1|0412|a@x|l2"},
  };
  // Writing the base row first gives each case the same start and also checks the way back: after
  // the case that nulls rif_cedula, the next turn must bring V-1 back.
  for (const auto& [cambio, esperada] : casos) {
    EXPECT_EQ(escribir(base), std::vector<std::string>{filaBase}) << "vuelta de " << cambio.dump();
    pruebas::Json c = base;
    // The merge replaces the one key named in the change, even when its new value is null, and
    // leaves the other five as they were.
    c.update(cambio);
    EXPECT_EQ(escribir(c), std::vector<std::string>{esperada}) << cambio.dump();
  }
}

// A PIN can arrive in three forms and each is stored differently: null becomes a null hash, an
// empty text stays an empty text, and digits become a bcrypt hash that replaces the old one.
TEST_F(DirectorioTest, UsuariosConSuHashDePin) {
  sql("INSERT INTO Usuarios (id, nombre, pin_hash, rol, sede_id) VALUES ('u3', 'Eva', 'viejo', 'CAJERO', 's1')");
  EXPECT_EQ(usuarios(R"([
    {"id":"u1","nombre_completo":"Ana","rol":"GERENTE","sede_id":"s1","pin_seguridad":null},
    {"id":"u2","nombre_completo":"Luis","rol":"CAJERO","sede_id":null,"pin_seguridad":""},
    {"id":"u3","nombre_completo":"Eva M.","rol":"CAJERO","sede_id":"s2","pin_seguridad":"1234"}])"),
            3);
  EXPECT_EQ(filas("SELECT id, nombre, rol, IFNULL(sede_id, '∅'), IFNULL(pin_hash, '∅') FROM Usuarios "
                  "WHERE id IN ('u1', 'u2') ORDER BY id"),
            (std::vector<std::string>{"u1|Ana|GERENTE|s1|∅", "u2|Luis|CAJERO|∅|"}));
  const std::string h = pin("u3");
  // bcrypt salts each hash at random, so there is no fixed text to expect. The test looks at the
  // "$2" prefix and then asks whether the right PIN matches, at index 0 of the one-hash list, and
  // a wrong one does not.
  EXPECT_TRUE(h.starts_with("$2")) << h;
  EXPECT_EQ(sesion::primeraCoincidencia("1234", {h}), std::optional<std::size_t>(0));
  EXPECT_EQ(sesion::primeraCoincidencia("4321", {h}), std::nullopt);
  EXPECT_EQ(valor("SELECT nombre || ' ' || sede_id FROM Usuarios WHERE id = 'u3'"), "Eva M. s2");
}

// Position is what ties a result to its profile, so however the hashing is shared out, result i
// must verify against PIN 1000 + i. The profile without a PIN keeps its place with a Nulo result;
// leaving it out would shift whatever followed it.
TEST_F(DirectorioTest, PinesEnParaleloYEnOrden) {
  std::vector<PerfilNube> perfiles;
  for (int i = 0; i < 5; ++i) perfiles.push_back({"u" + std::to_string(i), "", std::to_string(1000 + i), "", {}});
  perfiles.push_back({"sin", "", std::nullopt, "", {}});
  auto pines = calcularPines(perfiles);
  ASSERT_EQ(pines.size(), perfiles.size());
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(pines[i].tipo, PinCalculado::Tipo::Valor);
    EXPECT_TRUE(bcrypt::verificar(std::to_string(1000 + i), pines[i].valor)) << i;
  }
  EXPECT_EQ(pines.back().tipo, PinCalculado::Tipo::Nulo);
  EXPECT_TRUE(calcularPines({}).empty());
}

// A pull reuses the hash this process made for a user's unchanged PIN, and
// only that: another PIN, or the same PIN of another user, is hashed anew.
TEST_F(DirectorioTest, LaMemoriaReusaSoloElHashDelMismoUsuarioYPin) {
  MemoPines memo;
  // Hashes one PIN through the shared memo and checks that the result verifies, so a reused hash
  // is tested for being right as well as for being the same.
  auto uno = [&](const std::string& id, const std::string& pin) {
    auto r = calcularPines({{id, "", pin, "", {}}}, &memo);
    EXPECT_EQ(r.at(0).tipo, PinCalculado::Tipo::Valor);
    EXPECT_TRUE(bcrypt::verificar(pin, r.at(0).valor)) << id << " " << pin;
    return r.at(0).valor;
  };
  const std::string primero = uno("u1", "1234");
  // With a random salt two fresh hashes of one PIN differ, so equal text proves that the hash was
  // reused.
  EXPECT_EQ(uno("u1", "1234"), primero);
  const std::string otroPin = uno("u1", "9999");
  EXPECT_NE(otroPin, primero);
  EXPECT_FALSE(bcrypt::verificar("1234", otroPin));
  // u2 has the PIN that u1 has just used and still gets a salt of its own, so equal PINs do not
  // show as equal hashes. The next line asks for u1 again: the entry for u2 must not have
  // displaced it.
  EXPECT_NE(uno("u2", "9999"), otroPin);
  EXPECT_EQ(uno("u1", "9999"), otroPin);

  // The key is the memo's own: the digest says nothing of the PIN elsewhere.
  MemoPines otra;
  EXPECT_NE(memo.huella("1234"), otra.huella("1234"));
  EXPECT_EQ(memo.huella("1234").find("1234"), std::string::npos);
}

// A failed hash holds back the PIN and nothing else. u1 takes the new name and role and keeps
// "guardado", so the old PIN goes on working; u2 is new, has no earlier hash to keep, and is
// stored with a null one.
TEST_F(DirectorioTest, UnHashQueNoSePuedeHacerConservaElPinGuardado) {
  sql("INSERT INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('u1', 'Ana', 'guardado', 'CAJERO')");
  std::vector<PerfilNube> perfiles = {{"u1", "Ana B.", "1234", "GERENTE", {}}, {"u2", "Luis", "5678", "CAJERO", {}}};
  std::vector<PinCalculado> pines = {{PinCalculado::Tipo::Fallido, ""}, {PinCalculado::Tipo::Fallido, ""}};
  enTransaccion([&](bd::Enlace& tx) { escribirUsuarios(tx, perfiles, pines); });
  EXPECT_EQ(filas("SELECT id, nombre, rol, IFNULL(pin_hash, '∅') FROM Usuarios WHERE id IN ('u1', 'u2') ORDER BY id"),
            (std::vector<std::string>{"u1|Ana B.|GERENTE|guardado", "u2|Luis|CAJERO|∅"}));
}

// A profile switched off in the cloud keeps its row but loses its PIN and
// cached password; the till's own accounts are never touched.
TEST_F(DirectorioTest, PerfilesInactivosPierdenSusCredenciales) {
  using Filas = std::vector<std::string>;
  const std::string activo = R"([{"id":"activo","nombre_completo":"A","rol":"CAJERO","pin_seguridad":""}])";
  // This is the seeded state untouched. An empty or undecodable answer names no active profile, so
  // a missing user cannot be taken as switched off; otherwise one bad read would lock everybody
  // out.
  const Filas nadiePierde = {"activo|∅|h", "cajero-1|∅|h", "inactivo|hp|h", "mesero-7|∅|h", "sistema|∅|h"};
  struct Caso {
    const char* nombre;
    std::optional<std::string> r8;
    Filas quedan;  // id | password_hash | pin_hash
  };
  // In the first case the answer lists "activo" alone. "inactivo" is missing from it and loses
  // both hashes, "activo" gets the empty text of its own empty PIN, and the other three are
  // missing too but keep theirs.
  const std::vector<Caso> casos = {
      {"perfiles: con el activo", activo, {"activo|∅|", "cajero-1|∅|h", "inactivo|∅|∅", "mesero-7|∅|h", "sistema|∅|h"}},
      {"perfiles: vacío", "[]", nadiePierde},
      {"perfiles: falló", std::nullopt, nadiePierde},
      {"perfiles: no decodifica", R"([{"id":1}])", nadiePierde},
  };
  for (const auto& c : casos) {
    sql("DELETE FROM Usuarios");
    for (const char* id : {"activo", "inactivo", "sistema", "cajero-1", "mesero-7"})
      sql("INSERT INTO Usuarios (id, nombre, pin_hash, password_hash) VALUES (?, ?, 'h', ?)",
          {id, id, std::string(id) == "inactivo" ? bd::Valor("hp") : bd::Valor()});
    testing::internal::CaptureStderr();
    if (c.r8) usuarios(*c.r8);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(filas("SELECT id, IFNULL(password_hash, '∅'), IFNULL(pin_hash, '∅') FROM Usuarios ORDER BY id"),
              c.quedan)
        << c.nombre;
    // The log line must appear in the first case and in no other, and its count of 1 shows that
    // the till's own accounts were not included. The check after it keeps the stored password hash
    // out of the log.
    EXPECT_EQ(log.find("retirados a 1 usuarios") != std::string::npos, c.r8 == activo) << c.nombre << log;
    EXPECT_EQ(log.find("hp"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarvo::sync::bajada
