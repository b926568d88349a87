/*
 * Persists tables of JSON rows and session tokens in a SQLite file. abrir opens the file and
 * creates the schema, tablas and tokens read everything back into memory, and guardar writes only
 * the changes the tables report, plus the tokens handed to it. All of them share the one
 * connection in db_, and reads and writes go through Sentencia, which prepares, binds, steps and
 * finalizes a statement. Table keys and rows are kept as JSON text, so loading parses them again
 * and fails on text it cannot read.
 */
#include "tools/nube_local/almacen.h"

#include <sqlite3.h>

namespace tarvo::nube_local {

namespace {

struct Sentencia {
  Sentencia(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Sentencia() { sqlite3_finalize(s); }
  // Parameters count from 1, and returning the object lets binds and the step chain in one
  // expression. SQLITE_TRANSIENT makes SQLite copy the text, because a binding outlives
  // temporaries such as the dump() strings in guardar.
  Sentencia& texto(int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Sentencia& entero(int i, std::int64_t v) {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  // SQLITE_DONE or SQLITE_ROW; the statement is reset after DONE.
  int paso() {
    const int r = sqlite3_step(s);
    // Errors reset the statement too. SQLite refuses new bindings on a statement still in mid-run,
    // so the loops that reuse one depend on this.
    if (r != SQLITE_ROW) sqlite3_reset(s);
    return r;
  }
  std::string columna(int i) {
    // The text is fetched before its byte count, the order SQLite asks for, since fetching may
    // convert the value. A NULL column becomes an empty string.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
  }
  sqlite3_stmt* s = nullptr;
};

}  // namespace

Resultado<std::unique_ptr<Almacen>> Almacen::abrir(const std::string& ruta) {
  sqlite3* db = nullptr;
  if (sqlite3_open(ruta.c_str(), &db) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it must still be closed. The
    // message belongs to that handle, so it is copied first.
    std::string e = db ? sqlite3_errmsg(db) : "sin memoria";
    sqlite3_close(db);
    return fallo("no se pudo abrir el archivo de datos " + ruta + ": " + e);
  }
  // From here the destructor closes the connection on each early return.
  std::unique_ptr<Almacen> a(new Almacen(db));
  // WAL: a commit is in the file before the answer goes out, so a killed
  // process loses nothing it answered.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                          "CREATE TABLE IF NOT EXISTS tablas (nombre TEXT PRIMARY KEY, claves TEXT NOT NULL)",
                          "CREATE TABLE IF NOT EXISTS filas (tabla TEXT NOT NULL, numero INTEGER NOT NULL, fila TEXT NOT NULL,"
                          " PRIMARY KEY (tabla, numero)) WITHOUT ROWID",
                          "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, tipo TEXT NOT NULL, usuario TEXT NOT NULL)"})
    if (auto r = a->ejecutar(sql); !r) return fallo("archivo de datos " + ruta + ": " + r.error().mensaje);
  return a;
}

Almacen::~Almacen() { sqlite3_close(db_); }

Resultado<void> Almacen::ejecutar(const char* sql) {
  char* e = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &e) == SQLITE_OK) return {};
  std::string m = e ? e : sqlite3_errmsg(db_);
  sqlite3_free(e);
  return fallo(m);
}

bool Almacen::vacio() {
  Sentencia s(db_, "SELECT 1 FROM tablas LIMIT 1");
  return s.paso() != SQLITE_ROW;
}

Resultado<std::map<std::string, Tabla>> Almacen::tablas() {
  std::map<std::string, Tabla> r;
  Sentencia t(db_, "SELECT nombre, claves FROM tablas");
  while (t.paso() == SQLITE_ROW) {
    // With exceptions off, bad text gives a discarded value, which is not an array, so the one
    // check below covers both cases.
    Json claves = Json::parse(t.columna(1), nullptr, false);
    if (!claves.is_array()) return fallo("claves ilegibles en la tabla " + t.columna(0));
    r[t.columna(0)].claves = claves.get<std::vector<std::string>>();
  }
  // One statement serves all the tables: reading to the end resets it, and the next name is then
  // bound over the last.
  Sentencia f(db_, "SELECT numero, fila FROM filas WHERE tabla = ? ORDER BY numero");
  for (auto& [nombre, tabla] : r) {
    std::vector<std::pair<std::uint64_t, Json>> filas;
    f.texto(1, nombre);
    while (f.paso() == SQLITE_ROW) {
      Json fila = Json::parse(f.columna(1), nullptr, false);
      if (fila.is_discarded()) return fallo("fila ilegible en la tabla " + nombre);
      filas.emplace_back(static_cast<std::uint64_t>(sqlite3_column_int64(f.s, 0)), std::move(fila));
    }
    tabla.cargar(std::move(filas));
  }
  return r;
}

Resultado<std::vector<TokenGuardado>> Almacen::tokens() {
  std::vector<TokenGuardado> r;
  Sentencia s(db_, "SELECT token, tipo, usuario FROM tokens");
  while (s.paso() == SQLITE_ROW) r.push_back({s.columna(0), s.columna(1), s.columna(2)});
  return r;
}

Resultado<void> Almacen::guardar(std::map<std::string, Tabla>& tablas, const std::vector<TokenGuardado>& tokens) {
  bool algo = !tokens.empty();
  for (auto& [_, t] : tablas) algo = algo || t.conCambios();
  if (!algo) return {};
  // IMMEDIATE takes the write lock now, so a busy file fails here, before tomarCambios is called
  // on any table.
  if (auto r = ejecutar("BEGIN IMMEDIATE"); !r) return r;
  Sentencia tabla(db_, "INSERT INTO tablas (nombre, claves) VALUES (?, ?) ON CONFLICT (nombre) DO UPDATE SET claves = excluded.claves");
  Sentencia vaciar(db_, "DELETE FROM filas WHERE tabla = ?");
  Sentencia escribir(db_, "INSERT OR REPLACE INTO filas (tabla, numero, fila) VALUES (?, ?, ?)");
  Sentencia borrar(db_, "DELETE FROM filas WHERE tabla = ? AND numero = ?");
  Sentencia token(db_, "INSERT OR REPLACE INTO tokens (token, tipo, usuario) VALUES (?, ?, ?)");
  Sentencia olvidar(db_, "DELETE FROM tokens WHERE token = ?");
  bool bien = true;
  // One failed step keeps bien false for good; later steps still run, and the rollback below
  // undoes them all.
  auto hecho = [&](int r) { bien = bien && r == SQLITE_DONE; };
  for (auto& [nombre, t] : tablas) {
    if (!t.conCambios()) continue;
    auto c = t.tomarCambios();
    hecho(tabla.texto(1, nombre).texto(2, Json(t.claves).dump()).paso());
    // Emptying must come before the writes below, or it would delete the rows just written.
    if (c.todo) hecho(vaciar.texto(1, nombre).paso());
    for (auto n : c.quitadas) hecho(borrar.texto(1, nombre).entero(2, static_cast<std::int64_t>(n)).paso());
    for (const auto& [n, fila] : c.escritas)
      hecho(escribir.texto(1, nombre).entero(2, static_cast<std::int64_t>(n)).texto(3, fila->dump()).paso());
  }
  for (const auto& k : tokens)
    hecho(k.tipo.empty() ? olvidar.texto(1, k.token).paso() : token.texto(1, k.token).texto(2, k.tipo).texto(3, k.usuario).paso());
  if (!bien) {
    // Copied before ROLLBACK, which replaces the connection's last error.
    const std::string e = sqlite3_errmsg(db_);
    (void)ejecutar("ROLLBACK");
    return fallo("no se pudo escribir el archivo de datos: " + e);
  }
  return ejecutar("COMMIT");
}

}  // namespace tarvo::nube_local
