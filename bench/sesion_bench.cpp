// PIN checks over a user table of 50 bcrypt PINs (cost 10), the matching
// user last: the worst sign-in and the worst manager approval. The rows'
// bcrypt checks run in parallel, so the figure depends on the cores.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/saltar.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/sesion/gerente.h"
#include "core/sesion/sesion.h"
#include "platform/bcrypt/bcrypt.h"

namespace {

// Times a PIN sign-in and a manager approval when the matching user is the last one inserted.
// tablaDe50 fills a temporary database with one hashed PIN per user, and entornoLocal wraps its
// pool in a session environment whose callbacks write to a string owned by the benchmark. Hashing
// belongs to the setup, so the loops time only the checks, and each result is compared with the
// last user's data.
constexpr int kUsuarios = 50;
constexpr const char* kPin = "8642";

struct Tabla {
  std::filesystem::path carpeta;
  std::shared_ptr<tarvo::bd::Pool> db;
  // The pool is closed before its folder is removed. The error_code overload keeps a filesystem
  // failure from being thrown out of the destructor.
  ~Tabla() {
    if (db) db->cerrar();
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
  }
};

// `rol` for every row; the last row holds kPin, the others other PINs.
std::unique_ptr<Tabla> tablaDe50(const std::string& rol, std::string& error) {
  // Owned from the start, so each early return below also closes the pool and removes the folder.
  auto t = std::make_unique<Tabla>();
  std::string plantilla = (std::filesystem::temp_directory_path() / "tarvo-bench-XXXXXX").string();
  t->carpeta = ::mkdtemp(plantilla.data());
  auto db = tarvo::bd::InitDB((t->carpeta / "tarvo_pos.db").string());
  if (!db) {
    error = db.error().mensaje;
    return nullptr;
  }
  t->db = *db;
  for (int i = 0; i < kUsuarios; ++i) {
    // Users 0 to 48 get "1000" to "1048" and user 49 gets kPin, so exactly one row can match.
    const std::string pin = i == kUsuarios - 1 ? kPin : std::to_string(1000 + i);
    auto h = tarvo::bcrypt::generarHash(pin);
    if (!h) {
      error = h.error().mensaje;
      return nullptr;
    }
    auto r = t->db->ejecutar("INSERT INTO Usuarios (id, nombre, rol, pin_hash, sede_id) VALUES (?, ?, ?, ?, '')",
                             {"u" + std::to_string(i), "Usuario " + std::to_string(i), rol, *h});
    if (!r) {
      error = r.error().mensaje;
      return nullptr;
    }
  }
  return t;
}

// The callbacks hold `usuario` by reference, so the caller's string must outlive the returned
// environment; both benchmarks declare it first.
tarvo::sesion::EntornoSesion entornoLocal(const std::shared_ptr<tarvo::bd::Pool>& db, std::string& usuario) {
  tarvo::sesion::EntornoSesion e;
  e.db = db;
  e.fijarUsuario = [&usuario](std::string id) { usuario = std::move(id); };
  e.soltarUsuario = [&usuario](const std::string& id) {
    // Clears the user only if the id is still the current one, so releasing an earlier user leaves
    // a later one in place.
    if (usuario == id) usuario.clear();
  };
  return e;
}

void BM_LoginConPin50HashesUltimo(benchmark::State& state) {
  std::string error;
  auto t = tablaDe50("CAJERO", error);
  if (!t) {
    tarvo::bench::saltar(state, error.c_str());
    return;
  }
  std::string usuario;
  auto e = entornoLocal(t->db, usuario);
  for (auto _ : state) {
    auto r = tarvo::sesion::LoginConPin(e, kPin);
    // "u49" is the id of row kUsuarios - 1 and has to change along with that constant.
    if (!r || r->id != "u49") {
      state.SkipWithError("el PIN no dio con el último usuario");
      break;
    }
  }
}
BENCHMARK(BM_LoginConPin50HashesUltimo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_ValidarGerentePin50HashesUltimo(benchmark::State& state) {
  std::string error;
  auto t = tablaDe50("ADMIN", error);
  if (!t) {
    tarvo::bench::saltar(state, error.c_str());
    return;
  }
  std::string usuario;
  auto e = entornoLocal(t->db, usuario);
  for (auto _ : state) {
    auto a = tarvo::sesion::ValidarGerentePin(e, kPin);
    if (!a.aprobado || a.nombre != "Usuario 49") {
      state.SkipWithError("el PIN no dio con el último gerente");
      break;
    }
  }
}
// The iteration count is fixed at 5, so each repetition makes five approvals however long one
// takes.
BENCHMARK(BM_ValidarGerentePin50HashesUltimo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)
    ->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
