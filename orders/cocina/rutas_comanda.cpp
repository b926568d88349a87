/*
 * Turns the lines of a kitchen round into print jobs. prepararTrabajosComanda reads the routes of
 * these lines from the catalogue, picks a station for each line and gathers the lines by the
 * printer or screen they come out on. Each group becomes one job, or several when two or more of
 * its categories ask for their own ticket, and a last pass tells each job what the others carry.
 * The order matters: a group must be complete before it is split, and the jobs complete before
 * they are coordinated.
 */
#include "orders/cocina/rutas_comanda.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/texto/minusculas.h"
#include "orders/cocina/sentencias_cocina.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo::orders {

namespace {

// The routes of one round's lines: by the line's product code, and by the
// folded name for lines no code found.
struct TablasRuta {
  // Keyed by the code exactly as the line carries it, whichever product column it matched.
  std::unordered_map<std::string, rutaInfoItem> porCodigo;
  std::unordered_map<std::string, rutaInfoItem> porNombre;
};

// Both sides of the name look-up fold with the same function, so "CAFÉ"
// finds "café".
std::string claveNombreRuta(std::string_view nombre) { return minusculasUnicode(recortarEspacios(nombre)); }

// Past this many forms of one name the catalogue is read whole instead.
constexpr std::size_t kMaxFormasNombre = 64;

struct CategoriaRuta {
  std::string id, nombre, estacion;
  bool separa = false;
};

// A product's category key meets a category's id or its non-empty name; when
// both meet, the name's category wins, as the last row of the old join did.
struct Categorias {
  // The two indexes hold positions in `filas`, not pointers, because the vector still grows while
  // they are filled.
  std::vector<CategoriaRuta> filas;
  std::unordered_map<std::string, size_t> porId, porNombre;

  // The product's own station is kept even when its category key is null or matches nothing; only
  // the category fields stay empty then.
  rutaInfoItem ruta(std::string estacionProducto, const std::optional<std::string>& clave) const {
    rutaInfoItem r{std::move(estacionProducto), "", "", "", false};
    if (!clave) return r;
    auto it = porNombre.find(*clave);
    if (it == porNombre.end() && (it = porId.find(*clave)) == porId.end()) return r;
    const CategoriaRuta& c = filas[it->second];
    r.catEstacionID = c.estacion;
    r.catID = c.id;
    r.catNombre = c.nombre;
    r.separaComanda = c.separa;
    return r;
  }
};

// Keeps a null category key apart from an empty one: null skips the category look-up altogether.
std::optional<std::string> textoONulo(const bd::Fila& f, int col) {
  if (f.esNulo(col)) return std::nullopt;
  return f.texto(col);
}

// Categories are read first because each product row is turned into a full route as it arrives.
// Products are then sought by code, and only the lines left without a route are sought by name.
// Any failed read fails the whole, so half-filled tables are not used.
Resultado<TablasRuta> leerTablasRuta(bd::Enlace& c, const std::vector<pos::ItemCarrito>& lineas) {
  Categorias cats;
  auto r = c.consultar(kCategoriasRuta, {}, [&](const bd::Fila& f) {
    const size_t n = cats.filas.size();
    cats.filas.push_back({f.texto(0), f.texto(1), f.texto(2), f.entero(3) == 1});
    // Rows come in rowid order and later ones overwrite, so of two categories with the same name
    // the last one counts.
    if (!f.esNulo(0)) cats.porId.insert_or_assign(f.texto(0), n);
    if (!cats.filas.back().nombre.empty()) cats.porNombre.insert_or_assign(cats.filas.back().nombre, n);
  });
  if (!r) return fallo(r.error());

  TablasRuta t;
  std::unordered_set<std::string> buscados;
  for (const auto& l : lineas) {
    // A code shared by several lines is probed once.
    if (l.producto_id.empty() || !buscados.insert(l.producto_id).second) continue;
    auto p = c.consultarFila(kProductoRuta, {l.producto_id}, [&](const bd::Fila& f) {
      t.porCodigo.emplace(l.producto_id, cats.ruta(f.texto(0), textoONulo(f, 1)));
    });
    if (!p) return fallo(p.error());
  }
  // A line whose code found nothing gets a second chance by name, just like a line without a code.
  // Names that fold to nothing are left out, or a nameless product could match them.
  std::unordered_set<std::string> nombres;
  for (const auto& l : lineas)
    if ((l.producto_id.empty() || !t.porCodigo.contains(l.producto_id)) && !l.nombre.empty())
      if (std::string n = claveNombreRuta(l.nombre); !n.empty()) nombres.insert(std::move(n));
  if (nombres.empty()) return t;
  std::vector<std::string> formas;
  for (const auto& n : nombres) {
    auto f = formasQuePliegan(n, kMaxFormasNombre);
    // One name without a usable list of forms is enough to drop the probes for all of them, since
    // the whole read answers every name in one pass.
    if (f.empty()) {
      formas.clear();
      break;
    }
    formas.insert(formas.end(), std::make_move_iterator(f.begin()), std::make_move_iterator(f.end()));
  }
  if (formas.empty()) {
    r = c.consultar(kNombresRuta, {}, [&](const bd::Fila& f) {
      // The statement sorts by rowid, so overwriting leaves the last product of that name.
      if (std::string n = claveNombreRuta(f.texto(0)); nombres.contains(n))
        t.porNombre.insert_or_assign(std::move(n), cats.ruta(f.texto(1), textoONulo(f, 2)));
    });
    if (!r) return fallo(r.error());
    return t;
  }
  // The last row of the catalogue with that name wins, as in the whole read.
  std::unordered_map<std::string, int64_t> ultima;
  // The forms of one name are probed one at a time, so its rows may arrive out of rowid order;
  // `ultima` keeps the highest seen. If one form finds row 12 and a later form row 7, 12 > 7 and
  // the route of row 12 stays.
  for (const auto& forma : formas) {
    r = c.consultar(kNombreRuta, {forma}, [&](const bd::Fila& f) {
      std::string n = claveNombreRuta(f.texto(0));
      // SQL lowers only ASCII letters, so a row it finds can still fold to another name here.
      if (!nombres.contains(n)) return;
      const int64_t fila = f.entero(3);
      if (auto it = ultima.find(n); it != ultima.end() && it->second > fila) return;
      ultima.insert_or_assign(n, fila);
      t.porNombre.insert_or_assign(std::move(n), cats.ruta(f.texto(1), textoONulo(f, 2)));
    });
    if (!r) return fallo(r.error());
  }
  return t;
}

// A failed read is logged and answered with empty tables, so the round still prints, without
// category data.
TablasRuta leerTablasRuta(App& app, const std::vector<pos::ItemCarrito>& lineas) {
  auto c = app.db()->prestar();
  auto t = c ? leerTablasRuta(*c, lineas) : Resultado<TablasRuta>(fallo(c.error()));
  if (!t) {
    logf("[Cocina] No se pudieron leer las rutas del catálogo: {}", t.error().mensaje);
    return {};
  }
  return std::move(*t);
}

// The code decides before the name; a line neither finds gets an empty route, which names no
// station and asks for no ticket of its own.
rutaInfoItem rutaDe(const TablasRuta& t, const pos::ItemCarrito& linea) {
  if (!linea.producto_id.empty())
    if (auto it = t.porCodigo.find(linea.producto_id); it != t.porCodigo.end()) return it->second;
  if (!linea.nombre.empty())
    if (auto it = t.porNombre.find(claveNombreRuta(linea.nombre)); it != t.porNombre.end()) return it->second;
  return {};
}

// Screens are told apart by station id, so two screens do not merge even with the same printer
// text. Paper is told apart by printer, so "Barra" and " BARRA " are one output.
std::string claveSalida(const EstacionImpresion& e, const std::string& impresora) {
  if (esEstacionPantalla(e, impresora)) return "kds_" + e.ID;
  return minusculasUnicode(recortarEspacios(impresora));
}

std::string etiquetaTrabajo(const TrabajoComanda& t) {
  const std::string sub = recortar(t.SubAreaNombre);
  return mayusculasUnicode(sub.empty() ? recortar(t.Estacion.Nombre) : sub);
}

// Splits one output's lines by category, but only if at least two separating categories are
// present. With pizza and sushi separating and soda not, the jobs are pizza plus soda, then sushi;
// with pizza and soda alone there is a single job. The buckets point into `g.items`, which must
// not change until the jobs are built.
std::vector<TrabajoComanda> trabajosDeGrupo(grupoImpresora& g) {
  struct Cubeta {
    std::string clave, nombre;
    std::vector<const itemConRutaInfo*> lineas;
  };
  std::vector<Cubeta> propias;
  // The id identifies a category, and the name stands in where the id is blank. With both blank
  // there is no bucket, and the line goes with the companions.
  auto claveCategoria = [](const rutaInfoItem& r) {
    const std::string id = recortar(r.catID);
    return id.empty() ? recortar(r.catNombre) : id;
  };
  auto cubetaDe = [&](const std::string& clave) -> Cubeta* {
    for (auto& c : propias)
      if (c.clave == clave) return &c;
    return nullptr;
  };
  // The buckets are all opened before any line is placed, in the order their categories first
  // appear. The pointers cubetaDe returns would dangle if `propias` grew while lines are being
  // placed.
  for (const auto& l : g.items) {
    if (!l.Ruta.separaComanda) continue;
    const std::string clave = claveCategoria(l.Ruta);
    if (!clave.empty() && !cubetaDe(clave)) propias.push_back({clave, recortar(l.Ruta.catNombre), {}});
  }

  auto lineasDe = [](const std::vector<const itemConRutaInfo*>& v) {
    std::vector<pos::ItemCarrito> r;
    r.reserve(v.size());
    for (const auto* l : v) r.push_back(l->Item);
    return r;
  };

  // With no bucket or just one there is nothing to part, so all lines share one job in their
  // original order and without a sub-area name.
  if (propias.size() < 2) {
    TrabajoComanda t{g.estacion, "", {}, {}, {}};
    t.Items.reserve(g.items.size());
    for (const auto& l : g.items) t.Items.push_back(l.Item);
    return {std::move(t)};
  }

  std::vector<const itemConRutaInfo*> acompanantes;
  for (const auto& l : g.items) {
    Cubeta* c = l.Ruta.separaComanda ? cubetaDe(claveCategoria(l.Ruta)) : nullptr;
    if (c && !claveCategoria(l.Ruta).empty())
      c->lineas.push_back(&l);
    else
      acompanantes.push_back(&l);
  }
  // Companions go behind the first bucket's own lines, so its front line is still one of the
  // category and gives the job its station below.
  propias.front().lineas.insert(propias.front().lineas.end(), acompanantes.begin(), acompanantes.end());

  std::vector<TrabajoComanda> r;
  for (const auto& c : propias) {
    // No bucket is empty here: each was opened by a line that then landed in it. The job takes
    // that line's own station rather than the group's, which may have become the principal.
    const EstacionImpresion& e = c.lineas.front()->EstacionOrigen;
    r.push_back({e.ID.empty() ? g.estacion : e, c.nombre, lineasDe(c.lineas), {}, {}});
  }
  return r;
}

// Gives each job the lines of all the others and their labels. A job with the same label as this
// one is not listed in OtrasEstaciones, but its lines still go into ItemsOtros.
void coordinar(std::vector<TrabajoComanda>& trabajos) {
  std::vector<std::string> etiquetas;
  for (const auto& t : trabajos) etiquetas.push_back(etiquetaTrabajo(t));
  for (size_t h = 0; h < trabajos.size(); ++h) {
    auto& otras = trabajos[h].OtrasEstaciones;
    for (size_t j = 0; j < trabajos.size(); ++j) {
      if (j == h) continue;
      const std::string& e = etiquetas[j];
      if (!e.empty() && e != etiquetas[h] && std::find(otras.begin(), otras.end(), e) == otras.end())
        otras.push_back(e);
      for (const auto& l : trabajos[j].Items) {
        const std::string cat = recortar(l.categoria_nombre);
        // The category names the line's origin; without one, the label of the job that prints it
        // does.
        trabajos[h].ItemsOtros.push_back({l, cat.empty() ? e : mayusculasUnicode(cat)});
      }
    }
  }
}

}  // namespace

ImpresorasRespaldo leerImpresorasRespaldo(App& app) {
  const PrinterConfig pc = GetPrinterConfig(app).value_or(PrinterConfig{});
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  return {recortar(pc.impresora_cocina), recortar(pc.impresora_recibo), recortar(cfg.impresora_recibo)};
}

std::string impresoraDeEstacion(const EstacionImpresion& e, bool esPrincipal, const ImpresorasRespaldo& r) {
  std::string impresora = recortar(e.Impresora);
  if (!impresora.empty() || !esPrincipal) return impresora;
  // Only the principal gets this far; any other station without a printer answers "".
  for (const std::string* c : {&r.cocina, &r.recibo, &r.reciboConfig})
    if (!c->empty()) return *c;
  return {};
}

const EstacionImpresion* estacionPrincipal(const std::vector<EstacionImpresion>& estaciones) {
  const EstacionImpresion* principal = estaciones.empty() ? nullptr : &estaciones.front();
  for (const auto& e : estaciones)
    if (e.EsPrincipal) principal = &e;
  // Points into the caller's vector, so it holds only while that vector is alive and unchanged.
  return principal;
}

bool esEstacionPantalla(const EstacionImpresion& e, const std::string& impresora) {
  return e.TipoImpresora == "pantalla" || minusculasUnicode(impresora).starts_with("pantalla");
}

std::vector<TrabajoComanda> prepararTrabajosComanda(App& app, const std::vector<pos::ItemCarrito>& lineas,
                                                    const std::vector<EstacionImpresion>& estaciones) {
  if (lineas.empty() || estaciones.empty()) return {};

  std::unordered_map<std::string, const EstacionImpresion*> porId;
  for (const auto& e : estaciones) porId[e.ID] = &e;
  const EstacionImpresion* principal = estacionPrincipal(estaciones);

  const TablasRuta tablas = leerTablasRuta(app, lineas);
  const ImpresorasRespaldo respaldo = leerImpresorasRespaldo(app);

  std::vector<grupoImpresora> grupos;
  std::unordered_map<std::string, size_t> grupoPorClave;
  for (const auto& original : lineas) {
    rutaInfoItem ruta = rutaDe(tablas, original);
    // The product's station outranks its category's. This is a reference into `ruta`, so it must
    // not be read after `ruta` is moved into the group below.
    const std::string& idEstacion = ruta.prodEstacionID.empty() ? ruta.catEstacionID : ruta.prodEstacionID;
    const EstacionImpresion* e = principal;
    // An unknown, inactive or printerless station leaves the line on the principal instead of
    // losing it.
    if (!idEstacion.empty())
      if (auto it = porId.find(idEstacion);
          it != porId.end() && it->second->Activa && !recortar(it->second->Impresora).empty())
        e = it->second;

    const bool esPrincipal = e == principal;
    const std::string clave = claveSalida(*e, impresoraDeEstacion(*e, esPrincipal, respaldo));
    // The index offered is the one the new group will have once pushed; for a known key it is
    // ignored and `it` gives the existing group.
    auto [it, nuevo] = grupoPorClave.try_emplace(clave, grupos.size());
    if (nuevo)
      grupos.push_back({*e, {}, clave});
    else if (esPrincipal)
      grupos[it->second].estacion = *principal;

    pos::ItemCarrito item = original;
    // coordinar labels the line with this name in the other jobs, so it is taken from the
    // catalogue route and not from what the line brought.
    item.categoria_nombre = recortar(ruta.catNombre);
    grupos[it->second].items.push_back({std::move(item), std::move(ruta), *e});
  }

  std::vector<TrabajoComanda> trabajos;
  for (auto& g : grupos)
    for (auto& t : trabajosDeGrupo(g)) trabajos.push_back(std::move(t));
  // Runs over the jobs of all the groups together, since each one needs the rest of the whole
  // order.
  coordinar(trabajos);
  return trabajos;
}

}  // namespace tarvo::orders
