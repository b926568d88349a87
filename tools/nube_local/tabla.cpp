/*
 * Holds a table's rows with lookup indexes made on demand and a record of what changed since the
 * last take. A row has a position, which shifts when earlier rows are removed, and a number, which
 * stays with it; indexes speak in positions and changes in numbers. Adding and changing keep the
 * indexes current, while removing, replacing and loading drop them to be rebuilt at the next
 * lookup. Lookups return candidates, which the caller must still compare.
 */
#include "tools/nube_local/tabla.h"

#include <algorithm>

namespace tarvo::nube_local {

namespace {

// As the filters read a value for eq (filtros.cpp): the text itself, a
// boolean's word, anything else its JSON.
std::string textoIndexado(const Json& v) {
  // The text "true" and the boolean true give the same key on purpose.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}

}  // namespace

// Returns false when a column is absent or null, so such a row is in no index over that column.
// One number among the columns makes the whole key numeric.
bool Tabla::claveDe(const Json& fila, const std::vector<std::string>& columnas, std::string& clave, bool& numerica) {
  clave.clear();
  numerica = false;
  for (const auto& c : columnas) {
    auto it = fila.find(c);
    if (it == fila.end() || it->is_null()) return false;
    numerica = numerica || it->is_number();
    clave += textoIndexado(*it);
    // Ends each part, so that ("ab", "c") and ("a", "bc") give different keys.
    clave.push_back('\x1f');
  }
  return true;
}

// The order counts: {a, b} gives "a,b," and {b, a} gives "b,a,", two separate indexes.
std::string Tabla::nombreIndice(const std::vector<std::string>& columnas) {
  std::string n;
  for (const auto& c : columnas) n += c + ",";
  return n;
}

// Rows with a number in the key share one list, since 5 and 5.0 are equal but print differently.
// Each list is kept ascending, as the merge in `candidatasDe` and the binary search in
// `desindexar` need.
void Tabla::indexar(Indice& i, const std::vector<std::string>& columnas, std::size_t pos) {
  std::string clave;
  bool numerica = false;
  if (!claveDe(filas_[pos], columnas, clave, numerica)) return;
  auto& lista = numerica ? i.numericas : i.porTexto[clave];
  lista.insert(std::upper_bound(lista.begin(), lista.end(), pos), pos);
}

// Works the key out again from the stored row, so it must run before that row is overwritten.
void Tabla::desindexar(Indice& i, const std::vector<std::string>& columnas, std::size_t pos) {
  std::string clave;
  bool numerica = false;
  if (!claveDe(filas_[pos], columnas, clave, numerica)) return;
  auto* lista = &i.numericas;
  if (!numerica) {
    auto it = i.porTexto.find(clave);
    if (it == i.porTexto.end()) return;
    lista = &it->second;
  }
  auto it = std::lower_bound(lista->begin(), lista->end(), pos);
  if (it != lista->end() && *it == pos) lista->erase(it);
}

Tabla::Indice& Tabla::indice(const std::vector<std::string>& columnas) {
  const std::string nombre = nombreIndice(columnas);
  auto it = indices_.find(nombre);
  if (it != indices_.end()) return it->second.second;
  auto& [cols, i] = indices_[nombre];
  cols = columnas;
  for (std::size_t p = 0; p < filas_.size(); ++p) indexar(i, cols, p);
  return i;
}

// The numeric rows go along with each text search, as a number may equal the text sought. A
// position is in only one of the two lists, so the merge gives ascending positions without
// repeats.
std::vector<std::size_t> Tabla::candidatasDe(Indice& i, const std::string& clave) {
  std::vector<std::size_t> r;
  auto it = i.porTexto.find(clave);
  static const std::vector<std::size_t> ninguna;
  const auto& texto = it == i.porTexto.end() ? ninguna : it->second;
  std::merge(texto.begin(), texto.end(), i.numericas.begin(), i.numericas.end(), std::back_inserter(r));
  return r;
}

// A null value, or fewer values than columns, finds nothing.
std::vector<std::size_t> Tabla::candidatas(const std::vector<std::string>& columnas, const std::vector<Json>& valores) {
  Json buscada = Json::object();
  for (std::size_t k = 0; k < columnas.size() && k < valores.size(); ++k) buscada[columnas[k]] = valores[k];
  std::string clave;
  bool numerica = false;
  if (!claveDe(buscada, columnas, clave, numerica)) return {};
  Indice& i = indice(columnas);
  if (!numerica) return candidatasDe(i, clave);
  // A number sought: its text may be written another way ("5" and 5.0).
  std::vector<std::size_t> r;
  // A numeric search takes every indexed row. The lists come key by key, so the positions need
  // sorting to be in table order again.
  for (const auto& [_, lista] : i.porTexto) r.insert(r.end(), lista.begin(), lista.end());
  r.insert(r.end(), i.numericas.begin(), i.numericas.end());
  std::sort(r.begin(), r.end());
  return r;
}

// The key is the one `claveDe` makes for a single text column, separator included.
std::vector<std::size_t> Tabla::candidatasTexto(const std::string& columna, const std::string& valor) {
  return candidatasDe(indice({columna}), valor + '\x1f');
}

std::size_t Tabla::agregar(Json fila) {
  conMarca_ = conMarca_ || fila.contains("updated_at");
  const std::size_t pos = filas_.size();
  filas_.push_back(std::move(fila));
  // The counter only grows, so the number of a removed row is not given out again.
  numeros_.push_back(siguiente_++);
  cambiadas_.insert(numeros_.back());
  // The map is filled by `tomarCambios`; until then there is nothing to keep current.
  if (posicionesVigentes_) posiciones_[numeros_.back()] = pos;
  for (auto& [_, par] : indices_) indexar(par.second, par.first, pos);
  return pos;
}

void Tabla::cambiar(std::size_t pos, Json nueva) {
  conMarca_ = conMarca_ || nueva.contains("updated_at");
  // The old row leaves the indexes before the new one is stored. Position and number stay, so the
  // position map remains right.
  for (auto& [_, par] : indices_) desindexar(par.second, par.first, pos);
  filas_[pos] = std::move(nueva);
  for (auto& [_, par] : indices_) indexar(par.second, par.first, pos);
  cambiadas_.insert(numeros_[pos]);
}

void Tabla::invalidar() {
  indices_.clear();
  posiciones_.clear();
  posicionesVigentes_ = false;
}

// Takes all the positions at once, as they refer to the table before any removal, and they must be
// distinct. Removing {1, 3} from five rows keeps 0, 2 and 4, now at 0, 1 and 2.
void Tabla::quitar(std::vector<std::size_t> posiciones) {
  if (posiciones.empty()) return;
  std::sort(posiciones.begin(), posiciones.end());
  std::vector<Json> filas;
  std::vector<std::uint64_t> numeros;
  filas.reserve(filas_.size());
  numeros.reserve(filas_.size());
  std::size_t k = 0;
  for (std::size_t p = 0; p < filas_.size(); ++p) {
    if (k < posiciones.size() && posiciones[k] == p) {
      ++k;
      // Left among the changed, the number would make `tomarCambios` look for a position that no
      // longer exists, and `at` would throw.
      cambiadas_.erase(numeros_[p]);
      quitadas_.insert(numeros_[p]);
      continue;
    }
    filas.push_back(std::move(filas_[p]));
    numeros.push_back(numeros_[p]);
  }
  filas_ = std::move(filas);
  numeros_ = std::move(numeros);
  invalidar();
}

void Tabla::reemplazar(std::vector<Json> filas) {
  filas_ = std::move(filas);
  numeros_.clear();
  for (const auto& f : filas_) {
    conMarca_ = conMarca_ || f.contains("updated_at");
    numeros_.push_back(siguiente_++);
  }
  cambiadas_.clear();
  quitadas_.clear();
  todo_ = true;
  invalidar();
}

// The rows keep the numbers they come with and are not recorded as changes.
void Tabla::cargar(std::vector<std::pair<std::uint64_t, Json>> filas) {
  filas_.clear();
  numeros_.clear();
  for (auto& [n, f] : filas) {
    conMarca_ = conMarca_ || f.contains("updated_at");
    // After loading number 7 the next new row gets at least 8, so the two cannot clash.
    siguiente_ = std::max(siguiente_, n + 1);
    numeros_.push_back(n);
    filas_.push_back(std::move(f));
  }
  invalidar();
}

// The result points into `filas_`, so it must be used before the table changes again. Taking also
// clears the record: the same changes are not handed over twice, even if the caller fails to store
// them.
Tabla::Cambios Tabla::tomarCambios() {
  Cambios c;
  c.todo = todo_;
  if (todo_) {
    // `quitadas` stays empty in this case, so the receiver must replace all it holds rather than
    // merge.
    for (std::size_t p = 0; p < filas_.size(); ++p) c.escritas.emplace_back(numeros_[p], &filas_[p]);
  } else {
    if (!posicionesVigentes_) {
      for (std::size_t p = 0; p < filas_.size(); ++p) posiciones_[numeros_[p]] = p;
      posicionesVigentes_ = true;
    }
    for (auto n : cambiadas_) c.escritas.emplace_back(n, &filas_[posiciones_.at(n)]);
    c.quitadas.assign(quitadas_.begin(), quitadas_.end());
  }
  todo_ = false;
  cambiadas_.clear();
  quitadas_.clear();
  return c;
}

}  // namespace tarvo::nube_local
