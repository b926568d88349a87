/*
 * Fills one local cloud server with a big company's rows, then gives a benchmark its own till
 * database pointing at that server. The first call to nube(), which a Caja's constructor may make,
 * builds the company, and later calls share it. Rows refer to one another by calling id() again
 * with the same prefix and number, so no key is looked up. Both structs report success through
 * `lista`, which is to be checked before use because their constructors return early on failure.
 */
#pragma once
// A large company in one cloud stand-in for the whole benchmark run: 50,000
// products, 20,000 customers, 50 profiles with PINs, 40 categories, two
// price lists of 5,000 prices and three bank accounts.
#include <cstdio>
#include <string>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::bench {

using tarvo::nube_local::Json;

constexpr int kProductos = 50'000;
constexpr int kClientes = 20'000;
constexpr int kPerfiles = 50;
constexpr int kCategorias = 40;
// Must not exceed kProductos, because price i of a list points at product i.
constexpr int kPreciosPorLista = 5'000;
constexpr const char* kEmpresa = "0f3c8a52-7d1e-4b6a-9c2e-5a1d7e8b9c01";
constexpr const char* kSede = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01";
constexpr const char* kOtraSede = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b02";

// The number is padded to eight digits, so id("pr", 7) gives "pr-00000007-4e3d-8c2b-1a0f9e8d7c01".
// Prefixes must stay short: snprintf cuts the result at 63 characters.
inline std::string id(const char* prefijo, int i) {
  char b[64];
  std::snprintf(b, sizeof b, "%s-%08d-4e3d-8c2b-1a0f9e8d7c01", prefijo, i);
  return b;
}

// One stand-in for the whole run, holding the company.
struct Nube {
  tarvo::nube_local::NubeLocal nube;
  std::string token;
  // Turns true only after the last table is filled; a server that did not start leaves it false
  // and the token empty.
  bool lista = false;

  Nube() {
    if (!nube.iniciar()) return;
    token = nube.emitirSesion("u1").access_token;
    nube.insertar("empresas", Json{{"id", kEmpresa},
                                   {"metodos_pago", {"Efectivo USD", "Efectivo Bs", "Pago Móvil", "Punto de Venta", "Zelle"}},
                                   {"catalogo_config", {{"metodos_canales", {{"Zelle", "ZELLE"}}}}},
                                   {"zona_horaria", "America/Caracas"}, {"moneda", "USD"},
                                   {"nombre_comercial", "Grande"}, {"rubro", "RESTAURANTE"}});
    nube.insertar("sedes", Json{{"id", kSede}, {"empresa_id", kEmpresa}, {"modo_cierre", "TURNOS"}});
    Json filas = Json::array();
    for (int i = 0; i < 3; ++i)
      filas.push_back({{"id", id("cb", i)}, {"empresa_id", kEmpresa}, {"alias", "Cuenta " + std::to_string(i)},
                       {"canal", "PAGO_MOVIL"}, {"banco", "Banco"}, {"activo", true}});
    nube.insertar("empresas_cuentas_bancarias", filas);
    // A fresh array for the next table, or the bank accounts would be sent again as categories.
    filas = Json::array();
    for (int i = 0; i < kCategorias; ++i)
      filas.push_back({{"id", id("ca", i)}, {"empresa_id", kEmpresa}, {"nombre", "Categoría " + std::to_string(i)},
                       {"estado_activo", true}});
    nube.insertar("categorias", filas);
    filas = Json::array();
    // Remainders of i vary the rows. Product 51 falls in category 11, costs 52.5, has barcode
    // 7590000000051, carries the three notes and belongs to kSede alone. A single branch goes to
    // numbers ending in 1 and the branch pair to even ones, so no product has both.
    for (int i = 0; i < kProductos; ++i) {
      Json p = {{"id", id("pr", i)},
                {"id_pos", nullptr},
                {"categoria_id", id("ca", i % kCategorias)},
                {"nombre", "Producto de prueba número " + std::to_string(i)},
                {"codigo_barras", std::to_string(7590000000000LL + i)},
                {"precio_venta", 1.5 + i % 100},
                {"costo", 0.75},
                {"precio_modificable", false},
                {"aplica_listas_precios", true},
                {"estado_activo", true},
                {"archivado", false},
                {"notas_preparacion", i % 3 == 0 ? Json{"Sin hielo", "Sin azúcar", "Para llevar"} : Json(nullptr)},
                {"grupo_similar", nullptr},
                {"sede_id", i % 10 == 1 ? Json(kSede) : Json(nullptr)},
                {"sedes_ids", i % 2 == 0 ? Json{kSede, kOtraSede} : Json(nullptr)},
                {"empresa_id", kEmpresa},
                {"updated_at", "2026-12-01T12:00:00+00:00"}};
      // Moved, since copying 50,000 objects of this size would slow the start of the run.
      filas.push_back(std::move(p));
    }
    nube.insertar("productos", filas);
    filas = Json::array();
    for (int i = 0; i < kClientes; ++i)
      filas.push_back({{"id", id("cl", i)}, {"empresa_id", kEmpresa}, {"nombre", "Cliente " + std::to_string(i)},
                       {"rif_cedula", "V-" + std::to_string(10'000'000 + i)}, {"telefono", nullptr},
                       {"email", nullptr}, {"lista_precio_id", nullptr}, {"updated_at", "2026-12-01T12:00:00Z"}});
    nube.insertar("clientes", filas);
    filas = Json::array();
    for (int i = 0; i < kPerfiles; ++i)
      filas.push_back({{"id", id("pf", i)}, {"empresa_id", kEmpresa}, {"nombre_completo", "Perfil " + std::to_string(i)},
                       {"rol", "CAJERO"}, {"sede_id", kSede}, {"estado_activo", true},
                       {"pin_seguridad", std::to_string(1000 + i)}});
    nube.insertar("perfiles", filas);
    filas = Json::array();
    Json precios = Json::array();
    // Both lists' prices gather in one array. Their numbers continue from list to list, so product
    // 3 has price 3 in list 0 and price 5003 in list 1, and no id repeats.
    for (int l = 0; l < 2; ++l) {
      filas.push_back({{"id", id("li", l)}, {"empresa_id", kEmpresa}, {"nombre", "Lista " + std::to_string(l)},
                       {"tipo_calculo", "MANUAL"}, {"moneda", "USD"}, {"cantidad_minima", nullptr}});
      for (int i = 0; i < kPreciosPorLista; ++i)
        precios.push_back({{"id", id("pp", l * kPreciosPorLista + i)}, {"producto_id", id("pr", i)},
                           {"lista_precio_id", id("li", l)}, {"precio", 2.0}});
    }
    nube.insertar("listas_precios", filas);
    nube.insertar("productos_precios", precios);
    // A new company's sales: none yet, which the pull's mirror still reads.
    for (const char* t : {"ventas_facturas", "ventas_pagos", "ventas_detalles"}) nube.crearTabla(t);
    lista = true;
  }
};

// Built on first use, once per run.
inline Nube& nube() {
  // A local static is built once even if several threads arrive together. A failed fill is not
  // tried again: later callers get the same object with `lista` false.
  static Nube n;
  return n;
}

// A fresh till linked to the company's branch, its secrets in its own folder.
struct Caja {
  // Declared before `app` so that it is destroyed after it, when nothing in the till needs the
  // folder any more.
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app{nullptr, nullptr};
  bool lista = false;

  Caja() {
    tarvo::fijarAlmacenCredenciales(app, tarvo::credenciales::almacenArchivo(dir / "credenciales.json"));
    auto db = tarvo::bd::InitDB(dir / "tarvo_pos.db");
    if (!db) return;
    app.fijarDb(*db);
    // Changes row 1 and inserts nothing, so that row must exist once InitDB returns. Asking for
    // the address here is also what starts the shared cloud if no one has used it yet.
    lista = (*db)->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ? WHERE id = 1",
                            {nube().nube.url(), nube().nube.clave(), kSede})
                .has_value();
  }
  // Closes the database before the members go, so its file is no longer open when the folder is
  // destroyed. The check covers a till whose InitDB failed.
  ~Caja() {
    if (auto db = app.db()) db->cerrar();
  }
};

}  // namespace tarvo::bench
