#include "orders/cocina/rutas_comanda.h"

#include <algorithm>
#include <unordered_map>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/texto/minusculas.h"
#include "orders/cocina/sentencias_cocina.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/clientes/texto_busqueda.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo::orders {

namespace {

// The routes once each; the keys only point at them.
struct TablasRuta {
  std::vector<rutaInfoItem> rutas;
  std::unordered_map<std::string, uint32_t> porCodigo;
  std::unordered_map<std::string, uint32_t> porNombre;
};

// Both sides of the name look-up fold with the same function, so "CAFÉ"
// finds "café".
std::string claveNombreRuta(std::string_view nombre) { return minusculasUnicode(recortarEspacios(nombre)); }

TablasRuta leerTablasRuta(App& app) {
  TablasRuta t;
  auto r = app.db()->consultar(kRutasCatalogo, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0)) return;  // no key to file it under
    const auto n = static_cast<uint32_t>(t.rutas.size());
    t.rutas.push_back({f.texto(4), f.texto(5), f.texto(6), f.texto(7), f.entero(8) == 1});
    t.porCodigo.insert_or_assign(f.texto(0), n);
    if (std::string idPos = f.texto(1); !idPos.empty()) t.porCodigo.insert_or_assign(std::move(idPos), n);
    if (std::string barras = f.texto(2); !barras.empty()) t.porCodigo.insert_or_assign(std::move(barras), n);
    if (std::string nombre = claveNombreRuta(f.texto(3)); !nombre.empty())
      t.porNombre.insert_or_assign(std::move(nombre), n);
  });
  if (!r) {
    logf("[Cocina] No se pudieron leer las rutas del catálogo: {}", r.error().mensaje);
    return {};
  }
  return t;
}

rutaInfoItem rutaDe(const TablasRuta& t, const pos::ItemCarrito& linea) {
  if (!linea.producto_id.empty())
    if (auto it = t.porCodigo.find(linea.producto_id); it != t.porCodigo.end()) return t.rutas[it->second];
  if (!linea.nombre.empty())
    if (auto it = t.porNombre.find(claveNombreRuta(linea.nombre)); it != t.porNombre.end())
      return t.rutas[it->second];
  return {};
}

std::string claveSalida(const EstacionImpresion& e, const std::string& impresora) {
  if (esEstacionPantalla(e, impresora)) return "kds_" + e.ID;
  return minusculasUnicode(recortarEspacios(impresora));
}

std::string etiquetaTrabajo(const TrabajoComanda& t) {
  const std::string sub = recortar(t.SubAreaNombre);
  return pos::mayusculasUnicode(sub.empty() ? recortar(t.Estacion.Nombre) : sub);
}

std::vector<TrabajoComanda> trabajosDeGrupo(grupoImpresora& g) {
  struct Cubeta {
    std::string clave, nombre;
    std::vector<const itemConRutaInfo*> lineas;
  };
  std::vector<Cubeta> propias;
  auto claveCategoria = [](const rutaInfoItem& r) {
    const std::string id = recortar(r.catID);
    return id.empty() ? recortar(r.catNombre) : id;
  };
  auto cubetaDe = [&](const std::string& clave) -> Cubeta* {
    for (auto& c : propias)
      if (c.clave == clave) return &c;
    return nullptr;
  };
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
  propias.front().lineas.insert(propias.front().lineas.end(), acompanantes.begin(), acompanantes.end());

  std::vector<TrabajoComanda> r;
  for (const auto& c : propias) {
    const EstacionImpresion& e = c.lineas.front()->EstacionOrigen;
    r.push_back({e.ID.empty() ? g.estacion : e, c.nombre, lineasDe(c.lineas), {}, {}});
  }
  return r;
}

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
        trabajos[h].ItemsOtros.push_back({l, cat.empty() ? e : pos::mayusculasUnicode(cat)});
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
  for (const std::string* c : {&r.cocina, &r.recibo, &r.reciboConfig})
    if (!c->empty()) return *c;
  return {};
}

const EstacionImpresion* estacionPrincipal(const std::vector<EstacionImpresion>& estaciones) {
  const EstacionImpresion* principal = estaciones.empty() ? nullptr : &estaciones.front();
  for (const auto& e : estaciones)
    if (e.EsPrincipal) principal = &e;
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

  const TablasRuta tablas = leerTablasRuta(app);
  const ImpresorasRespaldo respaldo = leerImpresorasRespaldo(app);

  std::vector<grupoImpresora> grupos;
  std::unordered_map<std::string, size_t> grupoPorClave;
  for (const auto& original : lineas) {
    rutaInfoItem ruta = rutaDe(tablas, original);
    const std::string& idEstacion = ruta.prodEstacionID.empty() ? ruta.catEstacionID : ruta.prodEstacionID;
    const EstacionImpresion* e = principal;
    if (!idEstacion.empty())
      if (auto it = porId.find(idEstacion);
          it != porId.end() && it->second->Activa && !recortar(it->second->Impresora).empty())
        e = it->second;

    const bool esPrincipal = e == principal;
    const std::string clave = claveSalida(*e, impresoraDeEstacion(*e, esPrincipal, respaldo));
    auto [it, nuevo] = grupoPorClave.try_emplace(clave, grupos.size());
    if (nuevo)
      grupos.push_back({*e, {}, clave});
    else if (esPrincipal)
      grupos[it->second].estacion = *principal;

    pos::ItemCarrito item = original;
    item.categoria_nombre = recortar(ruta.catNombre);
    grupos[it->second].items.push_back({std::move(item), std::move(ruta), *e});
  }

  std::vector<TrabajoComanda> trabajos;
  for (auto& g : grupos)
    for (auto& t : trabajosDeGrupo(g)) trabajos.push_back(std::move(t));
  coordinar(trabajos);
  return trabajos;
}

}  // namespace tarvo::orders
