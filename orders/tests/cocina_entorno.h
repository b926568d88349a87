/*
 * Sets up the database state and the input values that kitchen routing tests start from. SetUp
 * empties the station table and the printer settings, so a test begins without any station or
 * default printer. The catalogue helpers write straight to the tables, and a category has to exist
 * before a product names it by id. Stations and order lines are built in memory instead; a station
 * reaches the database when it is passed to guardarEstacion.
 */
#pragma once
// The kitchen tests' catalogue, stations and lines, on the orders fixture.
#include <string>
#include <vector>

#include "orders/cocina/rutas_comanda.h"
#include "orders/tests/orders_entorno.h"

namespace tarvo::pruebas {

class EntornoCocina : public EntornoOrders {
 protected:
  void SetUp() override {
    EntornoOrders::SetUp();
    sql("DELETE FROM Estaciones_Impresion");
    sql("UPDATE Configuracion_Local SET impresora_cocina = '', impresora_recibo = '', tipo_impresora_recibo = "
        "'windows' WHERE id = 1");
  }

  void categoria(const std::string& id, const std::string& nombre, const std::string& estacion, bool separa) {
    sql("INSERT INTO Categorias (id, nombre, estacion_id, separa_comanda) VALUES (?, ?, ?, ?)",
        {id, nombre, estacion, separa ? 1 : 0});
  }
  void producto(const std::string& id, const std::string& nombre, const std::string& categoria,
                const std::string& estacion = "", const std::string& idPos = "", const std::string& barras = "") {
    // No category is stored as NULL, since the foreign key would check an empty string as if it
    // were a category id.
    const bd::Valor cat = categoria.empty() ? bd::Valor{} : bd::Valor{categoria};
    auto r = app.db()->ejecutar(
        "INSERT INTO Productos (id, nombre, categoria_id, estacion_id, id_pos, codigo_barras, precio_venta, activo) "
        "VALUES (?, ?, ?, ?, ?, ?, 5, 1)",
        {id, nombre, cat, estacion, idPos, barras});
    // A failed ASSERT leaves this helper but not the calling test, which goes on already marked as
    // failed.
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  }
  // Older catalogues name the category by its name, which the foreign key
  // refuses; written on one connection with the keys off.
  void productoConCategoriaPorNombre(const std::string& id, const std::string& nombre, const std::string& categoria) {
    auto con = app.db()->prestar();
    ASSERT_TRUE(con.has_value());
    ASSERT_TRUE(con->ejecutar("PRAGMA foreign_keys = OFF").has_value());
    auto r = con->ejecutar("INSERT INTO Productos (id, nombre, categoria_id, precio_venta) VALUES (?, ?, ?, 5)",
                           {id, nombre, categoria});
    (void)con->ejecutar("PRAGMA foreign_keys = ON");
    // Checked once the keys are back on, because a failed ASSERT returns at once and would skip
    // that step.
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  }

  // The defaults describe an active Windows printer with one copy; TamanoFuente keeps the struct's
  // own default.
  static EstacionImpresion est(std::string id, std::string nombre, std::string impresora, bool principal = false,
                               std::string tipo = "windows", bool activa = true, int64_t copias = 1) {
    EstacionImpresion e;
    e.ID = std::move(id);
    e.Nombre = std::move(nombre);
    e.Impresora = std::move(impresora);
    e.TipoImpresora = std::move(tipo);
    e.EsPrincipal = principal;
    e.Activa = activa;
    e.Copias = copias;
    return e;
  }
  void guardarEstacion(const EstacionImpresion& e) {
    sql("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, copias, "
        "es_principal, activa) VALUES (?, ?, ?, ?, '80mm', ?, ?, ?, ?)",
        {e.ID, e.Nombre, e.Impresora, e.TipoImpresora, e.TamanoFuente, e.Copias, e.EsPrincipal ? 1 : 0,
         e.Activa ? 1 : 0});
  }

  static pos::ItemCarrito linea(std::string producto, std::string nombre = "", std::string categoria = "") {
    pos::ItemCarrito i;
    i.producto_id = std::move(producto);
    i.nombre = std::move(nombre);
    i.cantidad = 1;
    i.categoria_nombre = std::move(categoria);
    return i;
  }
};

}  // namespace tarvo::pruebas
