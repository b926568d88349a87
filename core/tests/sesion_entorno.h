/*
 * Fixture that hands sign-in tests a full sesion::EntornoSesion wired to members they can change.
 * SetUp prepares the inherited cloud, opens the database and creates the profiles table; a test
 * then seeds rows on either side and calls entorno() for the sign-in it checks. Results are read
 * back from the usuario member, the Usuarios rows and the requests the cloud recorded.
 */
#pragma once
// Sign-in tests: a fresh database, the cloud stand-in with a company whose
// profiles the test seeds, and the cashier kept in memory.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/sesion/entorno.h"
#include "core/tests/nube_entorno.h"
#include "platform/bcrypt/bcrypt.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::pruebas {

class EntornoSesionPrueba : public EntornoNube {
 protected:
  void SetUp() override {
    EntornoNube::SetUp();
    // The assert must come before the dereference below: a failed open ends SetUp here with its
    // message.
    auto p = bd::InitDB(carpeta / "tarvo_pos.db");
    ASSERT_TRUE(p.has_value()) << p.error().mensaje;
    db = *p;
    nube.crearTabla("perfiles");
    tokenGuardado = token;
  }

  // db and destino are copied when this runs, so sinRed() has to come first. The credential,
  // branch and backup PIN lambdas read the members on each call, so later changes reach an
  // environment already built. They capture this, so the result must not outlive the fixture.
  sesion::EntornoSesion entorno() {
    sesion::EntornoSesion e;
    e.db = db;
    e.destino = destinoActivo ? *destinoActivo : destino();
    e.credencial = [this] { return sesion::CredencialNube{tokenGuardado, empresaGuardada}; };
    e.sedeTerminal = [this] { return sedeTerminal; };
    e.pinRespaldoHash = [this] { return pinRespaldo; };
    e.renovar = renovar();
    e.fijarUsuario = [this](std::string id) {
      std::lock_guard lk(mu);
      usuario = std::move(id);
    };
    // Clears only when the id is the current one: with usuario "u-a", releasing "u-otro" changes
    // nothing.
    e.soltarUsuario = [this](const std::string& id) {
      std::lock_guard lk(mu);
      if (usuario == id) usuario.clear();
    };
    e.timeoutLogin = std::chrono::seconds(3);
    e.timeoutPin = std::chrono::seconds(3);
    return e;
  }

  // A cloud that cannot be reached: a port nobody listens on.
  void sinRed() { destinoActivo = nube::destinoNube("http://127.0.0.1:9", nube.clave()); }

  // Cost 4 keeps the tests quick; verification reads the cost from the hash.
  static std::string hash(const std::string& v) { return *bcrypt::generarHash(v, 4); }

  // The PIN is stored exactly as given, so the caller chooses clear text, surrounding blanks or a
  // hash; std::nullopt is stored as NULL.
  void usuarioLocal(const std::string& id, const std::string& nombre, const std::string& rol,
                    std::optional<std::string> pin, std::optional<std::string> sede = std::nullopt,
                    std::optional<std::string> email = std::nullopt,
                    std::optional<std::string> passwordHash = std::nullopt) {
    auto r = db->ejecutar(
        "INSERT INTO Usuarios (id, nombre, rol, pin_hash, sede_id, email, password_hash) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id, nombre, rol, pin, sede, email, passwordHash});
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  }

  struct FilaUsuario {
    bool existe = false;
    std::string nombre, rol, email, password_hash, pin_hash;
    std::optional<std::string> sede_id;
  };
  // Without a matching row the callback does not run and existe stays false. NULL text columns
  // come back as "", but sede_id keeps NULL apart from an empty branch.
  FilaUsuario leerUsuario(const std::string& id) {
    FilaUsuario f;
    auto r = db->consultarFila(
        "SELECT nombre, rol, IFNULL(email, ''), IFNULL(password_hash, ''), IFNULL(pin_hash, ''), sede_id "
        "FROM Usuarios WHERE id = ?",
        {id}, [&](const bd::Fila& x) {
          f = {true, x.texto(0), x.texto(1), x.texto(2), x.texto(3), x.texto(4), std::nullopt};
          if (!x.esNulo(5)) f.sede_id = x.texto(5);
        });
    EXPECT_TRUE(r.has_value());
    return f;
  }

  void perfil(const nube_local::Json& p) { nube.insertar("perfiles", p); }

  std::string cajero() {
    std::lock_guard lk(mu);
    return usuario;
  }

  CarpetaTemporal carpeta;
  std::shared_ptr<bd::Pool> db;
  std::optional<nube::DestinoNube> destinoActivo;
  std::string tokenGuardado;
  std::string empresaGuardada = "e1";
  std::string sedeTerminal = "s1";
  std::string pinRespaldo;
  // Guards usuario, which the callbacks of entorno() write and cajero() reads.
  std::mutex mu;
  std::string usuario;
};

}  // namespace tarvo::pruebas
