/*
 * Turns the cloud's answer into requests in two layers. A small scanner cuts the raw text into
 * members by structure alone, then the JSON library parses each element on its own, so a bad one
 * costs just itself. The scanner also keeps the raw text of `items`, which itemsDeComanda decodes
 * later, when the intake needs the lines. mesaDeComanda then derives from a request the names and
 * the reference that the account search compares. No state is shared; the scanner's views point
 * into the caller's text, while the results own copies.
 */
#include "waiter/recepcion/comanda_remota.h"

#include <nlohmann/json.hpp>

#include "platform/texto.h"
#include "waiter/cuentas_vivo/acceso_vivo.h"

namespace tarvo::waiter {

namespace {

using JsonComanda = nlohmann::json;

std::size_t saltarBlancos(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i;
}

// Where the JSON value starting at `i` ends (one past it), or npos. Only the
// structure is followed: strings with their escapes and nesting.
std::size_t finValor(std::string_view s, std::size_t i) {
  if (i >= s.size()) return std::string_view::npos;
  if (s[i] == '"') {
    for (++i; i < s.size(); ++i) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (s[i] == '\\') ++i;
      else if (s[i] == '"') return i + 1;
    }
    return std::string_view::npos;
  }
  if (s[i] == '[' || s[i] == '{') {
    int nivel = 0;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '"') {
        i = finValor(s, i);
        if (i == std::string_view::npos) return i;
        // finValor returned one past the closing quote and the loop adds one more; without this
        // step the next character would be missed. In ["a"] the string ends at 4, the "]";
        // stepping back to 3 lets the loop land on 4.
        --i;
      } else if (c == '[' || c == '{') {
        ++nivel;
      } else if (c == ']' || c == '}') {
        // Both kinds of closing bracket lower the same level; whether they pair up is left to the
        // JSON parser.
        if (--nivel == 0) return i + 1;
      }
    }
    return std::string_view::npos;
  }
  // A number, true, false or null runs up to a delimiter. When nothing stands there the start
  // itself is returned, which partes takes as a missing value.
  while (i < s.size() && s[i] != ',' && s[i] != ']' && s[i] != '}' && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' &&
         s[i] != '\r')
    ++i;
  return i;
}

// The members of an array ('[') or an object ('{') as raw texts: for an
// object, key and value alternate.
std::optional<std::vector<std::string_view>> partes(std::string_view s, char abre) {
  std::size_t i = saltarBlancos(s, 0);
  if (i >= s.size() || s[i] != abre) return std::nullopt;
  const char cierra = abre == '[' ? ']' : '}';
  std::vector<std::string_view> r;
  i = saltarBlancos(s, i + 1);
  // The empty container is settled here because the loop below demands a value on each pass; that
  // is also why [1,] gives none: after the comma finValor stops at once on the "]".
  if (i < s.size() && s[i] == cierra) return saltarBlancos(s, i + 1) == s.size() ? std::optional(r) : std::nullopt;
  while (true) {
    // An object takes two turns per pass, the key and then the value, with the colon required
    // between them, so its result has an even count.
    for (int k = 0; k < (abre == '{' ? 2 : 1); ++k) {
      i = saltarBlancos(s, i);
      const std::size_t fin = finValor(s, i);
      if (fin == std::string_view::npos || fin == i) return std::nullopt;
      r.push_back(s.substr(i, fin - i));
      i = saltarBlancos(s, fin);
      if (abre == '{' && k == 0) {
        if (i >= s.size() || s[i] != ':') return std::nullopt;
        ++i;
      }
    }
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    if (i < s.size() && s[i] == cierra) break;
    return std::nullopt;
  }
  // Text left after the closing bracket refuses the whole, so a cut or doubled answer is not half
  // read.
  return saltarBlancos(s, i + 1) == s.size() ? std::optional(r) : std::nullopt;
}

// False when a present key has another type than its field's.
bool leerTexto(const JsonComanda& j, const char* k, std::string& v) {
  auto it = j.find(k);
  // A missing key and a null both count as fine and leave the field's default.
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  v = it->get<std::string>();
  return true;
}
bool leerNumero(const JsonComanda& j, const char* k, double& v) {
  auto it = j.find(k);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_number()) return false;
  v = it->get<double>();
  return true;
}
bool leerLogico(const JsonComanda& j, const char* k, bool& v) {
  auto it = j.find(k);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_boolean()) return false;
  v = it->get<bool>();
  return true;
}

std::optional<ComandaRemota> decodificarElemento(std::string_view texto) {
  // With exceptions off, malformed text comes back as a discarded value instead of throwing.
  JsonComanda j = JsonComanda::parse(texto, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  ComandaRemota c;
  // One field of the wrong type refuses the whole request: a payment or a table read in part must
  // not go on as if complete. The lines in itemsDeComanda are treated more leniently.
  bool ok = leerTexto(j, "id", c.id) && leerTexto(j, "tipo", c.tipo) && leerTexto(j, "mesero_id", c.mesero_id) &&
            leerTexto(j, "mesero_nombre", c.mesero_nombre) &&
            leerTexto(j, "mesa_identificador", c.mesa_identificador) &&
            leerTexto(j, "cliente_nombre", c.cliente_nombre) &&
            leerTexto(j, "comentario_general", c.comentario_general) &&
            leerTexto(j, "metodo_pago_sugerido", c.metodo_pago_sugerido) && leerNumero(j, "propina", c.propina) &&
            leerNumero(j, "monto_pago", c.monto_pago) && leerTexto(j, "moneda_pago", c.moneda_pago) &&
            leerNumero(j, "tasa_pago", c.tasa_pago) && leerTexto(j, "comprobante_url", c.comprobante_url) &&
            leerTexto(j, "cuenta_receptora_alias", c.cuenta_receptora_alias) &&
            leerLogico(j, "verificado_banco", c.verificado_banco) && leerTexto(j, "pos_cuenta_id", c.pos_cuenta_id);
  if (!ok) return std::nullopt;
  if (auto miembros = partes(texto, '{')) {
    for (std::size_t k = 0; k + 1 < miembros->size(); k += 2)
      if ((*miembros)[k] == "\"items\"") c.items = std::string((*miembros)[k + 1]);
  }
  return c;
}

// The id as written, for the log line of an element that does not decode.
std::string idCrudo(std::string_view texto) {
  auto miembros = partes(texto, '{');
  if (!miembros) return "?";
  for (std::size_t k = 0; k + 1 < miembros->size(); k += 2)
    if ((*miembros)[k] == "\"id\"") {
      std::string_view v = (*miembros)[k + 1];
      // Just the outer quotes go; escapes stay as written, and an id that is a number is returned
      // by its digits.
      if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
      return std::string(v);
    }
  return "?";
}

}  // namespace

std::optional<std::vector<ElementoComanda>> decodificarComandas(std::string_view cuerpo) {
  auto elementos = partes(cuerpo, '[');
  if (!elementos) return std::nullopt;
  std::vector<ElementoComanda> r;
  for (auto e : *elementos) {
    ElementoComanda x;
    x.comanda = decodificarElemento(e);
    x.id = x.comanda ? x.comanda->id : idCrudo(e);
    r.push_back(std::move(x));
  }
  return r;
}

std::vector<ItemComandaExterna> itemsDeComanda(std::string_view items) {
  std::vector<ItemComandaExterna> r;
  // Empty text, as when the key was missing, does not parse and so gives no lines.
  JsonComanda j = JsonComanda::parse(items, nullptr, false);
  if (!j.is_array()) return r;
  for (const auto& e : j) {
    if (!e.is_object()) continue;
    ItemComandaExterna it;
    (void)leerTexto(e, "producto_id", it.producto_id);
    (void)leerTexto(e, "nombre", it.nombre);
    (void)leerNumero(e, "cantidad", it.cantidad);
    (void)leerNumero(e, "precio_unitario", it.precio_unitario);
    (void)leerTexto(e, "comentario", it.comentario);
    r.push_back(std::move(it));
  }
  return r;
}

// None means the marker is absent. The marker is passed with its opening bracket: "[CUENTA_ID:" in
// "[CUENTA_ID: 42 ]" gives "42".
std::optional<std::string> valorMarcador(std::string_view texto, std::string_view marcador) {
  auto i = texto.find(marcador);
  if (i == std::string_view::npos) return std::nullopt;
  auto resto = texto.substr(i + marcador.size());
  auto fin = resto.find(']');
  if (fin == std::string_view::npos) return std::string();
  return recortar(resto.substr(0, fin));
}

// Gives the table in the forms elegirPorNombres compares: "Mesa 5" has number "5" and label "Mesa
// 5", and a bare "5" ends with the same number and label. The reference comes from the request's
// own field, and from the comment's marker when that field is blank.
MesaComanda mesaDeComanda(const ComandaRemota& c) {
  MesaComanda m;
  m.texto = recortar(c.mesa_identificador);
  m.numero = m.texto;
  if (empiezaConMesa(m.texto)) m.numero = recortar(std::string_view(m.texto).substr(5));
  m.etiqueta = "Mesa " + m.numero;
  m.referencia = recortar(c.pos_cuenta_id);
  if (m.referencia.empty()) m.referencia = valorMarcador(c.comentario_general, "[CUENTA_ID:").value_or("");
  return m;
}

}  // namespace tarvo::waiter
