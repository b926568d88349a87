// The pool under concurrent use: pragmas per connection, writers that queue,
// transactions that roll back, and a handle closed or replaced mid-flight.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "core/base_datos/base_datos.h"
#include "core/tests/base_datos_entorno.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::bd {
namespace {

using pruebas::abrir;
using pruebas::escribirDeFuera;

int64_t contar(Enlace& e, const std::string& sql) {
  int64_t n = -1;
  EXPECT_TRUE(e.consultarFila(sql, {}, [&](const Fila& f) { n = f.entero(0); }));
  return n;
}

TEST(PoolBaseDatos, CadaConexionDelPoolTieneSusPragmas) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  // Hold all eight at once, so each is a distinct connection.
  std::vector<Prestamo> prestamos;
  for (int i = 0; i < 8; ++i) {
    auto p = db->prestar();
    ASSERT_TRUE(p) << p.error().mensaje;
    prestamos.push_back(std::move(*p));
  }
  for (auto& p : prestamos) {
    // Foreign keys, synchronous and the busy timeout are settings of a connection and are not
    // stored in the file, so a connection that skipped its setup would silently go without them.
    // WAL mode, in contrast, is recorded in the file.
    EXPECT_EQ(contar(p, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(contar(p, "PRAGMA synchronous"), 1);  // NORMAL
    EXPECT_EQ(contar(p, "PRAGMA busy_timeout"), 10000);
    std::string modo;
    ASSERT_TRUE(p.consultarFila("PRAGMA journal_mode", {}, [&](const Fila& f) { modo = f.texto(0); }));
    EXPECT_EQ(modo, "wal");
  }
}

TEST(PoolBaseDatos, EnMemoriaUnaSolaConexionComparteLosDatos) {
  auto db = abrir(":memory:");
  ASSERT_TRUE(db);
  auto p = db->prestar();
  ASSERT_TRUE(p);
  EXPECT_EQ(contar(*p, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(contar(*p, "PRAGMA busy_timeout"), 10000);
  ASSERT_TRUE(p->ejecutar("INSERT INTO Categorias (id, nombre) VALUES ('c', 'Bebidas')"));
  { auto devolver = std::move(*p); }
  // Another task sees what the first wrote.
  int64_t n = -1;
  // The block above moved the lease into a local that died at once, returning the only connection.
  // With the lease still held, this query would have none to run on and the join would not finish.
  std::thread([&] {
    auto r = db->consultarFila("SELECT COUNT(*) FROM Categorias WHERE id = 'c'", {}, [&](const Fila& f) { n = f.entero(0); });
    EXPECT_TRUE(r);
  }).join();
  EXPECT_EQ(n, 1);
}

TEST(PoolBaseDatos, DosEscritoresAlMismoTiempoConfirmanAmbos) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  constexpr int kHilos = 6, kVueltas = 40;
  // Holds the threads until the sixth has arrived, so that their first transactions really
  // compete.
  std::latch salida(kHilos);
  std::atomic<int> fallos{0};
  // Sized in advance and written by one thread per slot, so it needs no lock; the main thread
  // reads it after the joins.
  std::vector<std::string> errores(kHilos);
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([&, h] {
      salida.arrive_and_wait();
      for (int v = 0; v < kVueltas; ++v) {
        // Read, then write: a deferred transaction would fail at the upgrade.
        auto tx = db->transaccion();
        if (!tx) { ++fallos; errores[h] = tx.error().mensaje; return; }
        // The count read inside the transaction is stored with the new row as its payload, as
        // evidence of what this writer saw before writing.
        int64_t n = contar(*tx, "SELECT COUNT(*) FROM Sync_Outbox");
        // Thread and round form the id, as in "3-17", so ids do not collide and a failed insert
        // points to locking, not to a duplicate key.
        auto r = tx->ejecutar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, 'x', 'INSERT', ?)",
                              {std::to_string(h) + "-" + std::to_string(v), std::to_string(n)});
        if (!r) { ++fallos; errores[h] = r.error().mensaje; return; }
        if (auto c = tx->confirmar(); !c) { ++fallos; errores[h] = c.error().mensaje; return; }
      }
    });
  }
  for (auto& t : hilos) t.join();
  for (auto& e : errores) EXPECT_EQ(e, "");
  EXPECT_EQ(fallos.load(), 0);
  auto p = db->prestar();
  ASSERT_TRUE(p);
  EXPECT_EQ(contar(*p, "SELECT COUNT(*) FROM Sync_Outbox"), kHilos * kVueltas);
  // Each writer saw every earlier commit: the counts it stored are all distinct.
  EXPECT_EQ(contar(*p, "SELECT COUNT(DISTINCT payload_json) FROM Sync_Outbox"), kHilos * kVueltas);
}

TEST(PoolBaseDatos, TransaccionSeRevierteSalvoQueSeConfirme) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  const char* kInsertar = "INSERT INTO Categorias (id, nombre) VALUES (?, ?)";
  {
    // Leaving the block destroys the transaction without a commit, and that alone must undo the
    // insert of 'a'.
    auto tx = db->transaccion();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(tx->ejecutar(kInsertar, {"a", "A"}));
  }  // dropped without confirming
  {
    auto tx = db->transaccion();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(tx->ejecutar(kInsertar, {"b", "B"}));
    ASSERT_FALSE(tx->ejecutar(kInsertar, {"b", "otra vez"}));  // the operation gives up on a failed check
    ASSERT_TRUE(tx->revertir());
    // After revertir the object still exists but refuses work. Otherwise this insert would run
    // outside a transaction and be committed on its own.
    auto tarde = tx->ejecutar(kInsertar, {"c", "C"});
    ASSERT_FALSE(tarde);
    EXPECT_EQ(tarde.error().mensaje, "la transacción ya terminó");
    EXPECT_FALSE(tx->confirmar());
  }
  {
    auto tx = db->transaccion();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(tx->ejecutar(kInsertar, {"d", "D"}));
    ASSERT_TRUE(tx->confirmar());
  }
  auto p = db->prestar();
  ASSERT_TRUE(p);
  // Of the four ids tried, 'a' was dropped, 'b' reverted and 'c' refused, which leaves 'd' alone.
  EXPECT_EQ(contar(*p, "SELECT COUNT(*) FROM Categorias"), 1);
  EXPECT_EQ(contar(*p, "SELECT COUNT(*) FROM Categorias WHERE id = 'd'"), 1);
  // A BEGIN left open on a lease does not reach the next holder of the connection.
  ASSERT_TRUE(p->ejecutar("BEGIN"));
  ASSERT_TRUE(p->ejecutar(kInsertar, {"e", "E"}));
  *p = std::move(*db->prestar());
  EXPECT_EQ(contar(*p, "SELECT COUNT(*) FROM Categorias WHERE id = 'e'"), 0);
}

TEST(PoolBaseDatos, ArgumentosYTiposDeColumna) {
  auto db = abrir(":memory:");
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->ejecutar("CREATE TABLE t (a TEXT, b INTEGER, c REAL, d BOOLEAN, e TEXT)"));
  // An empty optional is bound as NULL, not as empty text.
  std::optional<std::string> nada;
  ASSERT_TRUE(db->ejecutar("INSERT INTO t (a, b, c, d, e) VALUES (?, ?, ?, ?, ?)",
                           {"ñandú 🍹", int64_t{1} << 40, 2.5, true, nada}));
  // The explicit length keeps the zero byte inside the string. The value must come back as three
  // bytes, so binding and reading have to go by length and not stop at the first zero.
  std::vector<Valor> dinamicos{std::string("x\0y", 3), 7, 0.0, false, std::optional<std::string>("z")};
  ASSERT_TRUE(db->ejecutar("INSERT INTO t (a, b, c, d, e) VALUES (?, ?, ?, ?, ?)", dinamicos));

  std::vector<std::string> filas;
  // Descending order puts the row with 2^40 = 1099511627776 first, a value that would not survive
  // a 32-bit conversion. std::to_string prints six decimals, hence "2.500000".
  ASSERT_TRUE(db->consultar("SELECT a, b, c, d, e FROM t ORDER BY b DESC", {}, [&](const Fila& f) {
    filas.push_back(f.texto(0) + "|" + std::to_string(f.entero(1)) + "|" + std::to_string(f.real(2)) + "|" +
                    (f.logico(3) ? "si" : "no") + "|" + (f.esNulo(4) ? "NULL" : f.texto(4)));
  }));
  EXPECT_EQ(filas, (std::vector<std::string>{"ñandú 🍹|1099511627776|2.500000|si|NULL",
                                             std::string("x\0y", 3) + "|7|0.000000|no|z"}));

  // Statements the pool must refuse, each with a fragment of the expected message: too few or too
  // many arguments, an unknown column, two statements in one text, and no statement.
  struct Caso {
    const char* sql;
    std::vector<Valor> args;
    const char* contiene;
  } casos[] = {
      {"INSERT INTO t (a) VALUES (?)", {}, "espera 1 y recibió 0"},
      {"INSERT INTO t (a) VALUES (?)", {1, 2}, "espera 1 y recibió 2"},
      {"SELECT nada FROM t", {}, "error preparando consulta: no such column: nada"},
      {"DELETE FROM t; DROP TABLE t", {}, "más de una sentencia"},
      {"", {}, "texto vacío"},
  };
  for (const auto& c : casos) {
    auto r = db->ejecutar(c.sql, c.args);
    ASSERT_FALSE(r) << c.sql;
    EXPECT_NE(r.error().mensaje.find(c.contiene), std::string::npos) << r.error().mensaje;
    EXPECT_EQ(r.error().tipo, TipoError::BaseDatos);
  }
  int64_t n = 0;
  ASSERT_TRUE(db->consultarFila("SELECT COUNT(*) FROM t", {}, [&](const Fila& f) { n = f.entero(0); }));
  EXPECT_EQ(n, 2);  // the refused multi-statement text deleted nothing

  // A callback may run statements of its own on the same lease, even the same text.
  auto p = db->prestar();
  ASSERT_TRUE(p);
  int vistas = 0;
  ASSERT_TRUE(p->consultar("SELECT b FROM t ORDER BY b", {}, [&](const Fila&) {
    ++vistas;
    EXPECT_TRUE(p->consultar("SELECT b FROM t ORDER BY b", {}, [](const Fila&) {}));
  }));
  // The inner query runs to its end during the first outer row. If both shared one prepared
  // statement, the inner run would reset the outer one and this count would not be 2.
  EXPECT_EQ(vistas, 2);
  // Finding no row is not an error: the call succeeds, holds false and does not invoke the
  // callback.
  auto vacia = p->consultarFila("SELECT b FROM t WHERE b < 0", {}, [](const Fila&) { ADD_FAILURE(); });
  ASSERT_TRUE(vacia);
  EXPECT_FALSE(*vacia);
}

TEST(PoolBaseDatos, PoolCerradoRespondeConErrorSinRomperse) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  auto prestado = db->prestar();
  ASSERT_TRUE(prestado);

  // The close runs on its own thread so that this one can go on using its lease, and then return
  // it, while the close is under way.
  std::thread cierre([&] { db->cerrar(); });
  // The lease taken before the close keeps working until it is handed back.
  while (!db->cerrada()) std::this_thread::yield();
  EXPECT_TRUE(prestado->ejecutar("INSERT INTO Categorias (id, nombre) VALUES ('a', 'A')"));
  { auto devolver = std::move(*prestado); }
  cierre.join();
  db->cerrar();  // a second close is harmless

  auto r = db->ejecutar("SELECT 1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "la base de datos está cerrada");
  // The separate error type lets a caller tell a closed pool from a failed statement; the test
  // that replaces the pool relies on this.
  EXPECT_EQ(r.error().tipo, TipoError::Cerrado);
  EXPECT_FALSE(db->transaccion());
  EXPECT_FALSE(db->consultar("SELECT 1", {}, [](const Fila&) {}));

  // The written row reached the file before it was closed.
  auto otra = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(otra);
  int64_t n = 0;
  ASSERT_TRUE(otra->consultarFila("SELECT COUNT(*) FROM Categorias", {}, [&](const Fila& f) { n = f.entero(0); }));
  EXPECT_EQ(n, 1);
}

TEST(PoolBaseDatos, ReemplazarElPoolMientrasOtrasTareasLoUsan) {
  pruebas::CarpetaTemporal dir;
  std::shared_ptr<Pool> actual = abrir(dir / "a.db");
  ASSERT_TRUE(actual);
  std::mutex m;
  // Copying the shared pointer while another thread assigns it would be a data race, so both
  // happen under the mutex. The lock covers just the copy, and the database work runs outside it
  // on a pool that the copy keeps alive.
  auto tomar = [&] {
    std::lock_guard lk(m);
    return actual;
  };
  std::atomic<bool> fin{false};
  std::atomic<int> inesperados{0};
  std::vector<std::thread> tareas;
  for (int i = 0; i < 4; ++i) {
    tareas.emplace_back([&, i] {
      // v also advances after a failed attempt, so ids such as "2-5" are not reused and no insert
      // fails on a duplicate key.
      for (int v = 0; !fin; ++v) {
        auto db = tomar();
        auto tx = db->transaccion();
        // The pool may be closed between taking it and starting the transaction. That error is
        // expected, and the task loops to pick up the current pool; a different type of error
        // counts as unexpected.
        if (!tx) {
          if (tx.error().tipo != TipoError::Cerrado) ++inesperados;
          continue;
        }
        auto r = tx->ejecutar("INSERT INTO Categorias (id, nombre) VALUES (?, 'x')",
                              {std::to_string(i) + "-" + std::to_string(v)});
        if (!r && r.error().tipo != TipoError::Cerrado) ++inesperados;
        (void)tx->confirmar();
      }
    });
  }
  for (int k = 0; k < 5; ++k) {
    // The new pool is fully opened before the lock is taken, so tasks keep working on the old one
    // in the meantime.
    auto nuevo = abrir(dir / (std::to_string(k) + ".db"));
    ASSERT_TRUE(nuevo);
    std::shared_ptr<Pool> viejo;
    {
      std::lock_guard lk(m);
      viejo = std::exchange(actual, nuevo);
    }
    // Done outside the lock, so tasks can already take the new pool while the old one closes.
    viejo->cerrar();
    viejo.reset();  // tasks may still hold it: they keep it alive
  }
  fin = true;
  for (auto& t : tareas) t.join();
  EXPECT_EQ(inesperados.load(), 0);
}

TEST(PoolBaseDatos, NuncaMasDeOchoAbiertasNiCuatroOciosas) {
  pruebas::CarpetaTemporal dir;
  auto db = abrir(dir / "tarvo_pos.db");
  ASSERT_TRUE(db);
  std::vector<Prestamo> prestamos;
  // Takes the full allowance of eight and keeps it, so the next request finds no connection free.
  for (int i = 0; i < 8; ++i) prestamos.push_back(std::move(*db->prestar()));
  // A ninth waits until one comes back.
  std::atomic<bool> obtuvo{false};
  std::thread noveno([&] {
    auto p = db->prestar();
    obtuvo = p.has_value();
  });
  // Destroying the last lease returns its connection, which is what lets the ninth request finish.
  prestamos.pop_back();
  noveno.join();
  EXPECT_TRUE(obtuvo);
  // Mark every connection: a temp table lives only on its own connection.
  prestamos.push_back(std::move(*db->prestar()));
  // The ninth lease ended with its thread, leaving seven out, and the one just added makes eight
  // again. The marks therefore go on eight different connections.
  for (auto& p : prestamos) ASSERT_TRUE(p.ejecutar("CREATE TEMP TABLE marca (x)"));
  prestamos.clear();
  // Only four stayed open once all were back; the other four are new.
  for (int i = 0; i < 8; ++i) prestamos.push_back(std::move(*db->prestar()));
  // Creating the table again fails exactly where it already exists, so a failure here identifies a
  // connection that was kept open. Eight returned with four kept gives four failures and four
  // successes.
  int reusadas = 0;
  for (auto& p : prestamos)
    if (!p.ejecutar("CREATE TEMP TABLE marca (x)")) ++reusadas;
  EXPECT_EQ(reusadas, 4);
}

TEST(PoolBaseDatos, LaMarcaDeCambiosVeCadaConfirmacionYSoloEsas) {
  pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "tarvo_pos.db";
  auto db = abrir(ruta);
  ASSERT_TRUE(db);
  auto antes = db->marcaCambios();
  ASSERT_TRUE(antes);

  // Reads, and a transaction rolled back, change nothing.
  ASSERT_TRUE(db->consultar("SELECT * FROM Categorias", {}, [](const Fila&) {}));
  {
    auto tx = db->transaccion();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(tx->ejecutar("INSERT INTO Categorias (id, nombre) VALUES ('r', 'R')"));
  }
  // The transaction above was destroyed at the end of its block, so its rollback is complete
  // before the mark is read again.
  EXPECT_EQ(db->marcaCambios(), antes);

  struct Caso {
    const char* nombre;
    std::function<void()> escribir;
  };
  // The cases run in order on the same file and depend on it: the first inserts the row 'a' that
  // the later updates change.
  const Caso casos[] = {
      {"una escritura del pool", [&] { ASSERT_TRUE(db->ejecutar("INSERT INTO Categorias (id, nombre) VALUES ('a', 'A')")); }},
      {"una transacción del pool", [&] {
         auto tx = db->transaccion();
         ASSERT_TRUE(tx);
         ASSERT_TRUE(tx->ejecutar("UPDATE Categorias SET nombre = 'B' WHERE id = 'a'"));
         ASSERT_TRUE(tx->confirmar());
       }},
      {"otro programa", [&] { escribirDeFuera(ruta, "UPDATE Categorias SET nombre = 'C' WHERE id = 'a'"); }},
      {"otro programa tras un checkpoint que vacía el WAL", [&] {
         // Emptying the WAL makes the next write start it from the beginning, so a mark taken from
         // the size of that file alone could repeat an earlier value.
         escribirDeFuera(ruta, "PRAGMA wal_checkpoint(TRUNCATE)");
         escribirDeFuera(ruta, "UPDATE Categorias SET nombre = 'D' WHERE id = 'a'");
       }},
      {"un cambio de esquema", [&] { escribirDeFuera(ruta, "CREATE TABLE Extra (x)"); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto previa = db->marcaCambios();
    // An ASSERT that fails inside the function leaves just that function, so the comparisons below
    // still run for the case.
    c.escribir();
    const auto nueva = db->marcaCambios();
    ASSERT_TRUE(nueva);
    EXPECT_NE(nueva, previa);
    // Reading the mark must not alter it: two readings with no write between them are equal.
    EXPECT_EQ(db->marcaCambios(), nueva);
  }
}

TEST(PoolBaseDatos, LaMarcaNoExisteEnMemoriaNiTrasCerrarYNoRetieneElArchivo) {
  auto memoria = abrir(":memory:");
  ASSERT_TRUE(memoria);
  EXPECT_FALSE(memoria->marcaCambios());

  pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "tarvo_pos.db";
  auto db = abrir(ruta);
  ASSERT_TRUE(db);
  // Asking for the mark before closing matters: whatever the pool opens to watch the file must
  // exist by then, or the check on the WAL below would prove nothing about it.
  ASSERT_TRUE(db->marcaCambios());
  ASSERT_TRUE(db->ejecutar("INSERT INTO Categorias (id, nombre) VALUES ('a', 'A')"));
  db->cerrar();
  EXPECT_FALSE(db->marcaCambios());
  // The last connection gone, SQLite folds the WAL back into the file: a
  // watcher left open would keep it.
  EXPECT_FALSE(std::filesystem::exists(ruta + "-wal"));
}

}  // namespace
}  // namespace tarvo::bd
