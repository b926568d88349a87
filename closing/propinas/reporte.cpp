/*
 * Turns a list of tipped sales into the tips report and writes that report as JSON. Each sale's
 * tip is first divided into cash and digital shares by aplicarMetodosYCashSplit, which must have
 * run before construirReportePropinasPOS adds those shares up. The builder makes one pass over the
 * sales, collecting groups by cashier, waiter and payment method under trimmed, lower-cased keys,
 * and rounds and sorts only after the last sale. There are two JSON forms, the ordered object of
 * aJson and the direct text of textoJson, and a field added to one has to be added to the other.
 * The document and user matching rules live here as well, so that records from either source are
 * judged alike.
 */
#include "closing/propinas/reporte.h"

#include <algorithm>

#include "core/dinero/dinero.h"
#include "core/texto/minusculas.h"
#include "platform/puente/escritor_json.h"
#include "platform/texto.h"

namespace tarvo::closing {

using nlohmann::ordered_json;

namespace {

// Trimming and lower-casing make " Efectivo " and "EFECTIVO" the same name to the matching rules
// below.
std::string claveNombrePropina(std::string_view s) { return minusculasUnicode(recortarEspacios(s)); }

bool contiene(std::string_view s, std::string_view parte) { return s.find(parte) != std::string_view::npos; }

ordered_json aJson(const PropinaPagoItem& p) {
  return {{"id", p.id}, {"tipo", p.tipo}, {"monto", p.monto}, {"tasa_cambio", p.tasa_cambio}};
}

template <class T, class F>
ordered_json lista(const std::vector<T>& v, F&& uno) {
  // Starts as an explicit array, because a default json value is null and an empty list would
  // otherwise be written as null instead of [].
  ordered_json a = ordered_json::array();
  for (const auto& e : v) a.push_back(uno(e));
  return a;
}

template <class G>
void ordenarPorMonto(std::vector<G>& v) {
  // Largest amount first. The sort is stable, so groups with equal amounts keep the order in which
  // they first appeared.
  std::stable_sort(v.begin(), v.end(), [](const G& a, const G& b) { return a.monto_usd > b.monto_usd; });
}

// One group per key, in first-appearance order until the final sort.
template <class G>
G& grupoDe(std::vector<std::pair<std::string, G>>& grupos, const std::string& k, bool& nuevo) {
  // A linear search over a vector, since a sorted or hashed map would lose the order of first
  // appearance. The returned reference holds only until the next new group joins the same vector,
  // which may move its elements.
  for (auto& [kk, g] : grupos)
    if (kk == k) {
      nuevo = false;
      return g;
    }
  nuevo = true;
  return grupos.emplace_back(k, G{}).second;
}

template <class G>
std::vector<G> soloGrupos(std::vector<std::pair<std::string, G>>&& grupos) {
  // Drops the keys, which serve only while summing, and moves the groups out; the source vector is
  // not to be read afterwards.
  std::vector<G> r;
  r.reserve(grupos.size());
  for (auto& [k, g] : grupos) r.push_back(std::move(g));
  return r;
}

}  // namespace

ordered_json aJson(const PropinaFacturaItem& f) {
  // ordered_json keeps the order written here, so moving a line changes the output. escribir below
  // writes the same fields in sorted order and has to gain or lose a key together with this list.
  return {{"id", f.id},
          {"id_pos", f.id_pos},
          {"numero_documento", f.numero_documento},
          {"numero_orden", f.numero_orden},
          {"fecha_creacion", f.fecha_creacion},
          {"nombre_eventual", f.nombre_eventual},
          {"cliente_nombre", f.cliente_nombre},
          {"cajero", f.cajero},
          {"cajero_nombre", f.cajero_nombre},
          {"usuario_id", f.usuario_id},
          {"mesero_nombre", f.mesero_nombre},
          {"total", f.total},
          {"descuento", f.descuento},
          {"propina", f.propina},
          {"propina_bs", f.propina_bs},
          {"propina_efectivo_usd", f.propina_efectivo_usd},
          {"propina_digital_usd", f.propina_digital_usd},
          {"tasa_bcv", f.tasa_bcv},
          {"estado_mesa", f.estado_mesa},
          {"tipo_documento", f.tipo_documento},
          {"metodos_pago", lista(f.metodos_pago, [](const std::string& m) { return ordered_json(m); })},
          {"pagos", lista(f.pagos, [](const PropinaPagoItem& p) { return aJson(p); })},
          {"es_mi_usuario", f.es_mi_usuario},
          {"es_local", f.es_local}};
}

ordered_json aJson(const ReportePropinasPOS& r) {
  // The report's counterpart of the list above; textoJson and escribirGrupos mirror its keys.
  return {{"modo", r.modo},
          {"origen", r.origen},
          {"advertencia", r.advertencia},
          {"usuario_activo_id", r.usuario_activo_id},
          {"usuario_activo_nombre", r.usuario_activo_nombre},
          {"total_propinas_usd", r.total_propinas_usd},
          {"total_propinas_bs", r.total_propinas_bs},
          {"total_efectivo_usd", r.total_efectivo_usd},
          {"total_digital_usd", r.total_digital_usd},
          {"cantidad_facturas", r.cantidad_facturas},
          {"promedio_propina_usd", r.promedio_propina_usd},
          {"por_cajero", lista(r.por_cajero,
                               [](const PropinaGrupoCajero& g) {
                                 return ordered_json{{"nombre", g.nombre},         {"usuario_id", g.usuario_id},
                                                     {"facturas", g.facturas},     {"monto_usd", g.monto_usd},
                                                     {"monto_bs", g.monto_bs},     {"efectivo_usd", g.efectivo_usd},
                                                     {"digital_usd", g.digital_usd}, {"es_mi_usuario", g.es_mi_usuario}};
                               })},
          {"por_mesero", lista(r.por_mesero,
                               [](const PropinaGrupoMesero& g) {
                                 return ordered_json{{"nombre", g.nombre}, {"mesas", g.mesas},
                                                     {"monto_usd", g.monto_usd}, {"monto_bs", g.monto_bs}};
                               })},
          {"por_metodo_pago", lista(r.por_metodo_pago,
                                    [](const PropinaGrupoMetodo& g) {
                                      return ordered_json{{"metodo", g.metodo}, {"es_efectivo", g.es_efectivo},
                                                          {"facturas", g.facturas}, {"monto_usd", g.monto_usd},
                                                          {"monto_bs", g.monto_bs}};
                                    })},
          {"facturas", lista(r.facturas, [](const PropinaFacturaItem& f) { return aJson(f); })}};
}

namespace {

// Each object's members below are in their keys' byte order.
void escribir(puente::EscritorJson& w, const PropinaFacturaItem& f) {
  // The writer is given the keys in the order they are to appear, so a new field goes at its
  // sorted place, not at the end. A key sorts before any longer key that starts with it: id, then
  // id_pos.
  w.abrirObjeto();
  w.campoTexto("cajero", f.cajero);
  w.campoTexto("cajero_nombre", f.cajero_nombre);
  w.campoTexto("cliente_nombre", f.cliente_nombre);
  w.campoNumero("descuento", f.descuento);
  w.campoLogico("es_local", f.es_local);
  w.campoLogico("es_mi_usuario", f.es_mi_usuario);
  w.campoTexto("estado_mesa", f.estado_mesa);
  w.campoTexto("fecha_creacion", f.fecha_creacion);
  w.campoTexto("id", f.id);
  w.campoTexto("id_pos", f.id_pos);
  w.campoTexto("mesero_nombre", f.mesero_nombre);
  w.clave("metodos_pago");
  w.textos(f.metodos_pago);
  w.campoTexto("nombre_eventual", f.nombre_eventual);
  w.campoTexto("numero_documento", f.numero_documento);
  w.campoTexto("numero_orden", f.numero_orden);
  w.clave("pagos");
  w.abrirLista();
  for (const auto& p : f.pagos) {
    w.abrirObjeto();
    w.campoTexto("id", p.id);
    w.campoNumero("monto", p.monto);
    w.campoNumero("tasa_cambio", p.tasa_cambio);
    w.campoTexto("tipo", p.tipo);
    w.cerrarObjeto();
  }
  w.cerrarLista();
  w.campoNumero("propina", f.propina);
  w.campoNumero("propina_bs", f.propina_bs);
  w.campoNumero("propina_digital_usd", f.propina_digital_usd);
  w.campoNumero("propina_efectivo_usd", f.propina_efectivo_usd);
  w.campoNumero("tasa_bcv", f.tasa_bcv);
  w.campoTexto("tipo_documento", f.tipo_documento);
  w.campoNumero("total", f.total);
  w.campoTexto("usuario_id", f.usuario_id);
  w.cerrarObjeto();
}

// Writes three members into an object the caller has already opened. They sort between origen and
// promedio_propina_usd, so the call has to stand exactly there in textoJson.
void escribirGrupos(puente::EscritorJson& w, const ReportePropinasPOS& r) {
  w.clave("por_cajero");
  w.abrirLista();
  for (const auto& g : r.por_cajero) {
    w.abrirObjeto();
    w.campoNumero("digital_usd", g.digital_usd);
    w.campoNumero("efectivo_usd", g.efectivo_usd);
    w.campoLogico("es_mi_usuario", g.es_mi_usuario);
    w.campoEntero("facturas", g.facturas);
    w.campoNumero("monto_bs", g.monto_bs);
    w.campoNumero("monto_usd", g.monto_usd);
    w.campoTexto("nombre", g.nombre);
    w.campoTexto("usuario_id", g.usuario_id);
    w.cerrarObjeto();
  }
  w.cerrarLista();
  w.clave("por_mesero");
  w.abrirLista();
  for (const auto& g : r.por_mesero) {
    w.abrirObjeto();
    w.campoEntero("mesas", g.mesas);
    w.campoNumero("monto_bs", g.monto_bs);
    w.campoNumero("monto_usd", g.monto_usd);
    w.campoTexto("nombre", g.nombre);
    w.cerrarObjeto();
  }
  w.cerrarLista();
  w.clave("por_metodo_pago");
  w.abrirLista();
  for (const auto& g : r.por_metodo_pago) {
    w.abrirObjeto();
    w.campoLogico("es_efectivo", g.es_efectivo);
    w.campoEntero("facturas", g.facturas);
    w.campoTexto("metodo", g.metodo);
    w.campoNumero("monto_bs", g.monto_bs);
    w.campoNumero("monto_usd", g.monto_usd);
    w.cerrarObjeto();
  }
  w.cerrarLista();
}

}  // namespace

std::string textoJson(const ReportePropinasPOS& r) {
  std::string s;
  // A month's records are a few hundred bytes each.
  s.reserve(1024 + r.facturas.size() * 768);
  // The writer works on s, so s is complete only after the last cerrarObjeto.
  puente::EscritorJson w(s);
  w.abrirObjeto();
  w.campoTexto("advertencia", r.advertencia);
  w.campoEntero("cantidad_facturas", r.cantidad_facturas);
  w.clave("facturas");
  w.abrirLista();
  for (const auto& f : r.facturas) escribir(w, f);
  w.cerrarLista();
  w.campoTexto("modo", r.modo);
  w.campoTexto("origen", r.origen);
  escribirGrupos(w, r);
  w.campoNumero("promedio_propina_usd", r.promedio_propina_usd);
  w.campoNumero("total_digital_usd", r.total_digital_usd);
  w.campoNumero("total_efectivo_usd", r.total_efectivo_usd);
  w.campoNumero("total_propinas_bs", r.total_propinas_bs);
  w.campoNumero("total_propinas_usd", r.total_propinas_usd);
  w.campoTexto("usuario_activo_id", r.usuario_activo_id);
  w.campoTexto("usuario_activo_nombre", r.usuario_activo_nombre);
  w.cerrarObjeto();
  return s;
}

// Matches anywhere in the name, so "Efectivo USD" is cash as well.
bool esMetodoEfectivoPropina(std::string_view metodo) {
  const std::string m = claveNombrePropina(metodo);
  return contiene(m, "efectivo") || contiene(m, "cash");
}

bool esDocumentoExcluidoPropina(std::string_view tipo) {
  const std::string t = claveNombrePropina(tipo);
  if (t.empty()) return false;
  // Stems rather than whole words: "devoluc" finds the word with or without its accent, and
  // "anula" finds "Anulada" and "anulado". An empty type was let through above as an ordinary
  // sale.
  for (std::string_view parte : {"devoluc", "refund", "reembols", "nota_credito", "anula"})
    if (contiene(t, parte)) return true;
  return false;
}

// Either match is enough, first by user id and then by cashier name. An empty value on either side
// never matches, so a sale without a user is not credited to a session without one. The sale's
// values are trimmed here but the active ones are only lower-cased, so callers pass those already
// trimmed.
bool coincideUsuarioActivoPropina(std::string_view usuarioId, std::string_view cajero, std::string_view activoId,
                                  std::string_view activoNombre) {
  const std::string_view id = recortarEspacios(usuarioId);
  if (!activoId.empty() && !id.empty() && claveNombrePropina(id) == minusculasUnicode(activoId)) return true;
  const std::string_view nombre = recortarEspacios(cajero);
  return !activoNombre.empty() && !nombre.empty() && claveNombrePropina(nombre) == minusculasUnicode(activoNombre);
}

// Splits the tip in the proportion in which the sale was paid. With a tip of 3, cash of 10 and a
// card payment of 20, the fraction is 10/30, so 1 is cash and 2 is digital. The method list is
// rebuilt from the payments each time, so calling it again gives the same result.
void aplicarMetodosYCashSplit(PropinaFacturaItem& f) {
  f.metodos_pago.clear();
  double pagado = 0, efectivo = 0;
  for (const auto& p : f.pagos) {
    const std::string_view nombre = recortarEspacios(p.tipo);
    if (nombre.empty()) continue;
    // Spellings are compared exactly, so "Efectivo" and "efectivo" are both listed;
    // acumularMetodoFactura is what joins them under one key.
    if (std::find(f.metodos_pago.begin(), f.metodos_pago.end(), nombre) == f.metodos_pago.end())
      f.metodos_pago.emplace_back(nombre);
    // Zero and negative amounts carry no weight, though their method has already been listed.
    if (p.monto > 0) {
      pagado += p.monto;
      if (esMetodoEfectivoPropina(nombre)) efectivo += p.monto;
    }
  }
  // With no named method the whole tip counts as digital, so it never adds to the cash expected in
  // the drawer.
  if (f.metodos_pago.empty()) {
    f.propina_efectivo_usd = 0;
    f.propina_digital_usd = f.propina;
    return;
  }
  double fraccion;
  if (pagado > 0) {
    fraccion = efectivo / pagado;
  } else {
    // Nothing paid (all zero): each listed method weighs the same.
    const auto enEfectivo = std::count_if(f.metodos_pago.begin(), f.metodos_pago.end(),
                                          [](const std::string& m) { return esMetodoEfectivoPropina(m); });
    // "Efectivo" and "Tarjeta", both at zero, give 1/2. The list is not empty at this point, so
    // the division is defined.
    fraccion = static_cast<double>(enEfectivo) / static_cast<double>(f.metodos_pago.size());
  }
  f.propina_efectivo_usd = round2(fraccion * f.propina);
  // Digital is what remains after the rounded cash share, so the two add up to the tip: a third of
  // 1.00 gives 0.33 and 0.67, with no cent lost.
  f.propina_digital_usd = round2(f.propina - f.propina_efectivo_usd);
}

// Spreads one sale's tip over the running method groups. It first weighs the methods within the
// sale, merging spellings by key, and then adds each one's share to grupos. A sale paid in two
// ways counts once in each group, so the groups' facturas can add up to more than the number of
// sales.
void acumularMetodoFactura(std::vector<AcumuladoMetodo>& grupos, const PropinaFacturaItem& f) {
  struct Peso {
    std::string clave, nombre;
    double peso = 0;
  };
  std::vector<Peso> pesos;
  double suma = 0;
  auto pesar = [&](const std::string& nombre, double peso) {
    const std::string k = minusculasUnicode(nombre);
    auto it = std::find_if(pesos.begin(), pesos.end(), [&](const Peso& p) { return p.clave == k; });
    if (it == pesos.end()) it = pesos.insert(pesos.end(), Peso{k, nombre, 0});
    // Within a sale the last spelling of a method is the one kept; across sales, the group keeps
    // the name it was created with.
    it->nombre = nombre;
    it->peso += peso;
    suma += peso;
  };
  auto anadir = [&](const std::string& k, const std::string& nombre, bool efectivo, double usd, double bs) {
    auto it = std::find_if(grupos.begin(), grupos.end(), [&](const AcumuladoMetodo& g) { return g.clave == k; });
    // The inner braces fill PropinaGrupoMetodo by position, so this line depends on the order of
    // that struct's fields.
    if (it == grupos.end()) it = grupos.insert(grupos.end(), AcumuladoMetodo{k, {nombre, efectivo, 0, 0, 0}});
    it->grupo.facturas += 1;
    it->grupo.monto_usd += usd;
    it->grupo.monto_bs += bs;
  };

  // A sale with neither payments nor methods still has a tip to show, so it gets a group of its
  // own, counted as not cash.
  if (f.pagos.empty() && f.metodos_pago.empty()) {
    anadir("sin método", "Sin método", false, f.propina, f.propina_bs);
    return;
  }
  for (const auto& p : f.pagos) {
    const std::string nombre = recortar(p.tipo);
    if (!nombre.empty()) pesar(nombre, p.monto > 0 ? p.monto : 0);
  }
  if (suma <= 0) {
    // Nothing paid: each listed spelling weighs 1 for its key.
    pesos.clear();
    suma = 0;
    // Listed "Efectivo", "efectivo" and "Tarjeta", the cash key weighs 2 of 3 and takes two thirds
    // of the tip.
    for (const auto& m : f.metodos_pago) pesar(recortar(m), 1);
  }
  // The shares below divide by suma, so a zero sum stops here.
  if (suma <= 0) return;
  for (const auto& p : pesos)
    if (p.peso > 0)
      anadir(p.clave, p.nombre, esMetodoEfectivoPropina(p.nombre), f.propina * p.peso / suma,
             f.propina_bs * p.peso / suma);
}

// Builds the whole report from sales whose split and flags are already set. The running sums stay
// unrounded during the loop, so rounding errors do not pile up sale by sale.
ReportePropinasPOS construirReportePropinasPOS(std::string modo, std::string origen, std::string advertencia,
                                               std::string usuarioId, std::string usuarioNombre,
                                               std::vector<PropinaFacturaItem> facturas) {
  ReportePropinasPOS r;
  r.modo = std::move(modo);
  r.origen = std::move(origen);
  r.advertencia = std::move(advertencia);
  r.usuario_activo_id = std::move(usuarioId);
  r.usuario_activo_nombre = std::move(usuarioNombre);

  std::vector<std::pair<std::string, PropinaGrupoCajero>> cajeros;
  std::vector<std::pair<std::string, PropinaGrupoMesero>> meseros;
  std::vector<AcumuladoMetodo> metodos;
  double usd = 0, bs = 0, efectivo = 0, digital = 0;
  for (const auto& f : facturas) {
    std::string nombre = recortar(f.cajero);
    if (nombre.empty()) nombre = "Cajero POS";
    bool nuevo = false;
    auto& c = grupoDe(cajeros, minusculasUnicode(nombre), nuevo);
    // The first sale of a group fixes the spelling shown and the user id; later sales only add to
    // the sums.
    if (nuevo) {
      c.nombre = nombre;
      c.usuario_id = f.usuario_id;
    }
    c.facturas += 1;
    c.monto_usd += f.propina;
    c.monto_bs += f.propina_bs;
    c.efectivo_usd += f.propina_efectivo_usd;
    c.digital_usd += f.propina_digital_usd;
    // One matching sale marks the cashier's group for good; a later sale without a match does not
    // clear it.
    if (f.es_mi_usuario) c.es_mi_usuario = true;

    std::string mesero = recortar(f.mesero_nombre);
    if (mesero.empty()) mesero = "Sin asignar";
    // grupoDe sets nuevo on every call, so reusing the variable is fine. c stays valid because
    // this group goes into another vector.
    auto& m = grupoDe(meseros, minusculasUnicode(mesero), nuevo);
    if (nuevo) m.nombre = mesero;
    // Goes up by one per sale, whatever table the sale belonged to.
    m.mesas += 1;
    m.monto_usd += f.propina;
    m.monto_bs += f.propina_bs;

    acumularMetodoFactura(metodos, f);
    usd += f.propina;
    bs += f.propina_bs;
    efectivo += f.propina_efectivo_usd;
    digital += f.propina_digital_usd;
  }

  // The groups are rounded first and sorted further down, so two amounts that show the same cents
  // count as equal and keep their order of appearance.
  r.por_cajero = soloGrupos(std::move(cajeros));
  for (auto& g : r.por_cajero) {
    g.monto_usd = round2(g.monto_usd);
    g.monto_bs = round2(g.monto_bs);
    g.efectivo_usd = round2(g.efectivo_usd);
    g.digital_usd = round2(g.digital_usd);
  }
  r.por_mesero = soloGrupos(std::move(meseros));
  for (auto& g : r.por_mesero) {
    g.monto_usd = round2(g.monto_usd);
    g.monto_bs = round2(g.monto_bs);
  }
  for (auto& a : metodos) {
    a.grupo.monto_usd = round2(a.grupo.monto_usd);
    a.grupo.monto_bs = round2(a.grupo.monto_bs);
    r.por_metodo_pago.push_back(std::move(a.grupo));
  }
  ordenarPorMonto(r.por_cajero);
  ordenarPorMonto(r.por_mesero);
  ordenarPorMonto(r.por_metodo_pago);

  r.total_propinas_usd = round2(usd);
  r.total_propinas_bs = round2(bs);
  r.total_efectivo_usd = round2(efectivo);
  r.total_digital_usd = round2(digital);
  // The count and the average read facturas, so both must come before the move below empties it.
  r.cantidad_facturas = static_cast<int>(facturas.size());
  // Divides the unrounded sum: 10 over 3 sales gives 3.33. With no sales the average is 0 and
  // nothing is divided.
  r.promedio_propina_usd = facturas.empty() ? 0 : round2(usd / static_cast<double>(facturas.size()));
  r.facturas = std::move(facturas);
  return r;
}

}  // namespace tarvo::closing
