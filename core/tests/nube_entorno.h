#pragma once
// A cloud stand-in per test, a signed-in user, credentials kept in memory and
// a clock the test moves by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "core/nube/destino.h"
#include "core/nube/sesion.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pruebas {

// The lock is needed because a test may renew from two threads at once.
struct CredencialesEnMemoria {
  std::mutex m;
  std::string sesion;
  std::string refresco;
  int escriturasSesion = 0;
  int escriturasRefresco = 0;
};

class EntornoNube : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.agregarUsuario("cajero@demo", "clave-demo", "u1");
    auto s = nube.emitirSesion("u1");
    token = s.access_token;
    cred->refresco = s.refresh_token;
  }

  nube::DestinoNube destino() const { return nube::destinoNube(nube.url(), nube.clave()); }

  nube::AccesoSesion accesoSesion(std::function<nube::DestinoNube()> dest = {}) {
    nube::AccesoSesion a;
    a.destino = dest ? std::move(dest) : [this] { return destino(); };
    auto c = cred;
    a.leerRefreshToken = [c] {
      std::lock_guard lk(c->m);
      return c->refresco;
    };
    a.guardarSesion = [c](const std::string& t) {
      std::lock_guard lk(c->m);
      c->sesion = t;
      ++c->escriturasSesion;
      return Resultado<void>{};
    };
    a.guardarRefreshToken = [c](const std::string& t) {
      std::lock_guard lk(c->m);
      c->refresco = t;
      ++c->escriturasRefresco;
      return Resultado<void>{};
    };
    return a;
  }

  nube::Renovar renovar() {
    return [this] { return renovador.renovar(accesoSesion()); };
  }

  void avanzar(std::chrono::milliseconds d) { *ahora += d; }

  // Counts requests received, so a refused renewal counts too.
  std::size_t renovaciones() const { return nube.solicitudes("POST", "/auth/v1/token").size(); }

  // The stand-in first: it must outlive every client of the test.
  nube_local::NubeLocal nube;
  std::shared_ptr<CredencialesEnMemoria> cred = std::make_shared<CredencialesEnMemoria>();
  std::shared_ptr<std::chrono::steady_clock::time_point> ahora =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  // Reads the shared time point at each call, so avanzar takes effect at once. It must be declared
  // after ahora, which its initialiser copies.
  nube::RenovadorSesion renovador{[r = ahora] { return *r; }};
  std::string token;
};

}  // namespace tarvo::pruebas
