#pragma once
// One table of the stand-in: its rows in the order they were written, an
// index for every list of columns it has been looked up by (built on the
// first look-up, kept by every write after it), and a note of the rows
// changed since the last `tomarCambios`, which the data file takes.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvo::nube_local {

using Json = nlohmann::json;

class Tabla {
 public:
  std::vector<std::string> claves{"id"};  // a write's key when it names no on_conflict

  const std::vector<Json>& filas() const { return filas_; }
  const Json& fila(std::size_t pos) const { return filas_[pos]; }
  std::size_t tamano() const { return filas_.size(); }
  // Whether its rows carry `updated_at` (the cloud's trigger keeps it).
  bool conMarca() const { return conMarca_; }

  std::size_t agregar(Json fila);
  void cambiar(std::size_t pos, Json nueva);
  void quitar(std::vector<std::size_t> posiciones);
  // Every row at once, as a caller rewrote them.
  void reemplazar(std::vector<Json> filas);
  // The whole table goes to the data file again (its key changed).
  void tocar() { todo_ = true; }

  // Positions, in row order, of the rows whose `columnas` may hold `valores`
  // as the filters compare them (a row with a number there always may): the
  // caller still checks each. A row missing one of them, or null, never.
  std::vector<std::size_t> candidatas(const std::vector<std::string>& columnas, const std::vector<Json>& valores);
  // The same for values written as a query writes them ("eq.<texto>").
  std::vector<std::size_t> candidatasTexto(const std::string& columna, const std::string& valor);

  // The rows written and removed since the last call, by their own numbers.
  struct Cambios {
    bool todo = false;  // the whole table was rewritten
    std::vector<std::pair<std::uint64_t, const Json*>> escritas;
    std::vector<std::uint64_t> quitadas;
  };
  Cambios tomarCambios();
  bool conCambios() const { return todo_ || !cambiadas_.empty() || !quitadas_.empty(); }
  // Rows read back from the data file, with their numbers.
  void cargar(std::vector<std::pair<std::uint64_t, Json>> filas);

 private:
  struct Indice {
    std::unordered_map<std::string, std::vector<std::size_t>> porTexto;
    std::vector<std::size_t> numericas;
  };
  // The text an index files a row under; false when it files it nowhere.
  static bool claveDe(const Json& fila, const std::vector<std::string>& columnas, std::string& clave, bool& numerica);
  static std::string nombreIndice(const std::vector<std::string>& columnas);
  void indexar(Indice& i, const std::vector<std::string>& columnas, std::size_t pos);
  void desindexar(Indice& i, const std::vector<std::string>& columnas, std::size_t pos);
  Indice& indice(const std::vector<std::string>& columnas);
  std::vector<std::size_t> candidatasDe(Indice& i, const std::string& clave);
  void invalidar();

  std::vector<Json> filas_;
  std::vector<std::uint64_t> numeros_;  // beside each row
  std::uint64_t siguiente_ = 1;
  bool conMarca_ = false;
  // By the columns' names joined with ","; dropped when rows move.
  std::map<std::string, std::pair<std::vector<std::string>, Indice>> indices_;
  bool todo_ = false;
  std::set<std::uint64_t> cambiadas_, quitadas_;
  std::unordered_map<std::uint64_t, std::size_t> posiciones_;  // by number; rebuilt when rows move
  bool posicionesVigentes_ = true;
};

}  // namespace tarvo::nube_local
