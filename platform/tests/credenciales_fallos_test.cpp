// The credential file on a full file system, in a read-only folder, and
// damaged: what was written last is what the process reads, it is stored
// once the disk takes it again, and a damaged file never blocks a save.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::credenciales {
namespace {

namespace fs = std::filesystem;

std::string enDisco(const std::string& ruta, const std::string& k) {
  auto v = almacenArchivo(ruta)->leer(k);
  return v ? v->value_or("<nada>") : "<error: " + v.error().mensaje + ">";
}

struct Falla {
  const char* nombre;
  std::function<bool(const std::string& carpeta)> romper, reparar;
};

// Runs `escenario` in a child with a private mount namespace and a 64 KiB
// tmpfs on `carpeta`; the child's failures come back as text. Empty optional:
// the machine does not allow it.
std::optional<std::string> enTmpfsPrivado(const std::string& carpeta,
                                          const std::function<std::string()>& escenario) {
  int tubo[2];
  if (::pipe(tubo) != 0) return std::nullopt;
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", carpeta.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
      ::_exit(77);
    const std::string r = escenario();
    [[maybe_unused]] auto n = ::write(tubo[1], r.data(), r.size());
    ::_exit(0);
  }
  ::close(tubo[1]);
  std::string r;
  char buf[512];
  for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) r.append(buf, static_cast<std::size_t>(n));
  ::close(tubo[0]);
  int st = 0;
  ::waitpid(hijo, &st, 0);
  if (WIFEXITED(st) && WEXITSTATUS(st) == 77) return std::nullopt;
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return "el proceso de prueba terminó mal";
  return r;
}

bool llenar(const std::string& carpeta) {
  std::ofstream f(carpeta + "/relleno", std::ios::binary);
  const std::string bloque(4096, 'x');
  for (int i = 0; i < 64 && f; ++i) f.write(bloque.data(), bloque.size()), f.flush();
  return true;  // stops at ENOSPC
}

// New values win in the process at once; the disk gets them at the next
// write or when pending values are written again.
std::string escenario(const std::string& carpeta, const Falla& f) {
  std::ostringstream fallos;
  auto esperar = [&](bool ok, const std::string& que) {
    if (!ok) fallos << f.nombre << ": " << que << "\n";
  };
  const std::string ruta = carpeta + "/TarvoPOS/credenciales.json";
  auto cache = almacenEnMemoria(almacenArchivo(ruta));
  esperar(cache->guardar("refresco", "viejo").has_value(), "el primer guardado falló");

  esperar(f.romper(carpeta), "no se pudo provocar la falla");
  auto r = cache->guardar("refresco", "nuevo");
  esperar(!r.has_value(), "un guardado sin espacio se dio por bueno");
  esperar(!r && r.error().mensaje.find("credenciales") != std::string::npos && r.error().mensaje.find("nuevo") ==
                                                                                     std::string::npos,
          "el error no es el del almacén o muestra el valor");
  esperar(cache->leer("refresco")->value_or("") == "nuevo", "el proceso no lee el valor nuevo");
  esperar(enDisco(ruta, "refresco") == "viejo", "el archivo cambió: " + enDisco(ruta, "refresco"));
  esperar(!cache->guardarPendientes().has_value(), "reintentar sin espacio se dio por bueno");
  esperar(f.reparar(carpeta), "no se pudo reparar la falla");
  esperar(cache->guardar("sesion", "s2").has_value(), "guardar otra credencial tras reparar falló");
  esperar(enDisco(ruta, "refresco") == "nuevo", "el pendiente no se guardó con la siguiente escritura");

  esperar(f.romper(carpeta), "no se pudo provocar la falla otra vez");
  esperar(!cache->guardar("refresco", "tercero").has_value(), "un guardado sin espacio se dio por bueno");
  esperar(f.reparar(carpeta), "no se pudo reparar la falla otra vez");
  esperar(cache->guardarPendientes().has_value(), "reintentar al cerrar falló");
  esperar(enDisco(ruta, "refresco") == "tercero" && enDisco(ruta, "sesion") == "s2",
          "al cerrar no quedó lo último: " + enDisco(ruta, "refresco"));
  return fallos.str();
}

TEST(CredencialesFallos, LoUltimoGuardadoGanaYLlegaAlDiscoCuandoVuelveAPoder) {
  const Falla fallas[] = {
      {"disco lleno", llenar, [](const std::string& c) { return fs::remove(c + "/relleno"); }},
      {"carpeta de solo lectura",
       [](const std::string& c) { return ::mount(nullptr, c.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; },
       [](const std::string& c) { return ::mount(nullptr, c.c_str(), nullptr, MS_REMOUNT, nullptr) == 0; }},
  };
  for (const auto& f : fallas) {
    pruebas::CarpetaTemporal dir;
    const std::string carpeta = dir.ruta().string();
    auto r = enTmpfsPrivado(carpeta, [&] { return escenario(carpeta, f); });
    if (!r) GTEST_SKIP() << "esta máquina no permite montar un tmpfs privado";
    EXPECT_EQ(*r, "") << f.nombre;
  }
}

TEST(CredencialesFallos, UnArchivoDanadoSeApartaAlGuardarYElAsistenteVuelveAFuncionar) {
  const char* contenidos[] = {R"({"TarvoPOS_MasterKey": "eyJ)", "", "no es json", "[1, 2]", "\"texto\""};
  for (const char* contenido : contenidos) {
    pruebas::CarpetaTemporal dir;
    const std::string ruta = dir / "credenciales.json";
    std::ofstream(ruta) << contenido;
    auto a = almacenArchivo(ruta);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->leer("k").has_value()) << contenido;
    EXPECT_FALSE(a->leer("k").has_value()) << contenido;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("credenciales.json está dañado"), std::string::npos) << log;
    EXPECT_EQ(log.find("está dañado"), log.rfind("está dañado")) << "una línea, no una por lectura";
    if (*contenido) {
      EXPECT_EQ(log.find(contenido), std::string::npos) << "el log muestra el contenido";
    }

    ASSERT_TRUE(a->guardar("k", "v")) << contenido;
    EXPECT_EQ(enDisco(ruta, "k"), "v");
    std::vector<fs::path> apartados;
    for (const auto& e : fs::directory_iterator(dir.ruta()))
      if (e.path().filename().string().starts_with("credenciales.json.danado-")) apartados.push_back(e.path());
    ASSERT_EQ(apartados.size(), 1u) << contenido;
    std::stringstream guardado;
    guardado << std::ifstream(apartados[0]).rdbuf();
    EXPECT_EQ(guardado.str(), contenido) << "el archivo apartado conserva lo que tenía";
  }
}

}  // namespace
}  // namespace tarvo::credenciales
