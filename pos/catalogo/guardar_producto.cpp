/*
 * Saves one product and queues the same values for the cloud. Input is checked first, so a bad
 * product opens no transaction; the upsert, the company lookup and the outbox row then share one,
 * which counts only once confirmar succeeds.
 */
#include "pos/catalogo/guardar_producto.h"

#include "core/texto/limites.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/cola_nube.h"

namespace tarvo::pos {

namespace {

// The fixed 1 for activo serves new rows only: the conflict branch does not name that column, so
// an inactive product stays inactive.
constexpr std::string_view kGuardarProducto =
    "INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, precio_modificable, activo) "
    "VALUES (?, ?, ?, ?, ?, 1) ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, "
    "codigo_barras = excluded.codigo_barras, precio_venta = excluded.precio_venta, "
    "precio_modificable = excluded.precio_modificable";

}  // namespace

Resultado<std::string> GuardarProductoLocal(App& app, const ProductoPOS& p) {
  // Stored ids are matched trimmed (the resolver trims what it is given).
  std::string id = recortar(p.producto_id);
  // An id of blanks alone also counts as empty, while " p7 " is saved as "p7".
  if (id.empty()) id = "prod-" + nuevoUUID();
  // Trimming serves this check only; the name is stored with its spaces as given.
  if (recortar(p.nombre).empty()) return fallo("el producto necesita un nombre", TipoError::Validacion);
  for (auto v : {validarIdOpcional("id del producto", id), validarTexto("nombre del producto", p.nombre),
                 validarIdOpcional("código de barras", p.codigo_barras),
                 validarImporte("precio de venta", p.precio_venta)})
    if (!v) return fallo(v.error());

  auto db = baseDatos(app);
  if (!db) return fallo(db.error());
  auto tx = (*db)->transaccion();
  if (!tx) return fallo(tx.error().envolver("error guardando producto"));
  if (auto r = tx->ejecutar(kGuardarProducto, {id, p.nombre, p.codigo_barras, p.precio_venta, p.precio_modificable});
      !r)
    return fallo(r.error().envolver("error guardando producto"));

  const std::string empresa = recortar(columnaAjustes(*tx, kEmpresaTerminal));
  nlohmann::ordered_json payload{{"id", id},
                                 {"id_pos", id},
                                 {"nombre", p.nombre},
                                 {"codigo_barras", p.codigo_barras},
                                 {"precio_venta", p.precio_venta},
                                 {"precio_modificable", p.precio_modificable},
                                 {"estado_activo", true}};
  // Left out, not sent as "", when the terminal has no company set.
  if (!empresa.empty()) payload["empresa_id"] = empresa;
  if (auto r = encolarEnNube(*tx, "productos", "UPSERT", payload); !r)
    return fallo(r.error().envolver("error guardando producto"));

  if (auto r = tx->confirmar(); !r) return fallo(r.error().envolver("error guardando producto"));
  return std::string("Producto guardado exitosamente");
}

}  // namespace tarvo::pos
