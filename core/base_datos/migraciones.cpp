/*
 * Walks one ordered table of steps over a single connection, each step being either an SQL text or
 * a function for work that needs its own logic. No number of the last step applied is read or
 * stored, so the whole table must bear being repeated: columns rely on the duplicate add failing,
 * tables and indexes on IF NOT EXISTS, seeds on OR IGNORE or an empty table, and the SQL updates
 * on a WHERE that a repaired row no longer meets. Steps share nothing but the database, so a step
 * can use only the tables and columns that exist when it runs.
 */
#include "core/base_datos/migraciones.h"

namespace tarvo::bd {

namespace {

// One entry of the table, with exactly one of its two pointers set. A bare text in braces fills
// sql and leaves fn null; a step made of code has to write nullptr first, as in {nullptr,
// &inicializarEstacionesImpresion}. The loop does not check fn before calling it, so an entry with
// both pointers null would call through a null pointer. The defaults only keep the unused pointer
// null; they do not make an empty entry valid.
struct Paso {
  // Runs with no arguments, so the text must carry its values itself and should have no ? to fill.
  // The pointer owns nothing: it must refer to text that lives as long as the program, which
  // literals and the constexpr constants do, while c_str() of a local string would dangle.
  // Adjacent literals join into one statement, so a text split over two lines needs its space at
  // the break, as after "fecha_cierre DESC," in idx_pedidos_propina_activa. When this is set, fn
  // is not looked at.
  const char* sql = nullptr;
  // For a step that must look at the data before it decides, as the station step does when it
  // counts rows and then either seeds or repairs. It gets the same connection as the SQL steps, so
  // it sees what they have written, even inside a transaction the caller may hold. It returns
  // nothing: a failure has to be handled inside the function, and the loop goes on to the next
  // step once it returns. A plain function pointer carries no captured state, so what it works on
  // must come from the connection.
  void (*fn)(Enlace&) = nullptr;
};

// Stale orders: compared as instants through datetime(), so stamps with an
// offset are converted to UTC; empty or unreadable stamps give NULL and are
// never closed.
constexpr const char* kCerrarPedidosViejos = R"(UPDATE Pedidos
SET estado = 'cobrado',
    estado_mesa = 'PAGADA_EN_MESA',
    fecha_cierre = CASE WHEN TRIM(COALESCE(fecha_cierre, '')) = '' THEN fecha_creacion ELSE fecha_cierre END
WHERE estado = 'abierto'
  AND datetime(fecha_creacion) < datetime('now', '-24 hours'))";

// An empty stamp counts as now.
constexpr const char* kLiberarComandasViejas = R"(UPDATE Comandas_Externas
SET estado = 'recibido'
WHERE estado = 'pendiente'
  AND datetime(COALESCE(NULLIF(TRIM(recibido_en), ''), 'now')) < datetime('now', '-24 hours'))";

// A column added inside an existing CREATE TABLE does not reach files that already have the table,
// so it needs its own ALTER too, as copias has in 31 after 30. An index changed under its old name
// stays as it was, since IF NOT EXISTS looks at the name alone; give it a new name. SQLite uses an
// index on an expression only for a query that writes the same expression, and a partial one only
// when the query's WHERE implies the index's, so these texts and the queries they serve have to
// change together.
const Paso kPasos[] = {
    // 1
    {"ALTER TABLE Pedidos ADD COLUMN mesero_nombre TEXT"},
    {"ALTER TABLE Pedidos ADD COLUMN nota TEXT"},
    {"ALTER TABLE Pedidos ADD COLUMN tasa_bcv REAL"},
    {"ALTER TABLE Pedidos ADD COLUMN descuento REAL DEFAULT 0"},
    // 2
    {"ALTER TABLE Productos ADD COLUMN activo BOOLEAN DEFAULT 1"},
    {"ALTER TABLE Productos ADD COLUMN precio_modificable BOOLEAN DEFAULT 0"},
    // 3
    {"ALTER TABLE Pedidos ADD COLUMN cliente_cedula TEXT DEFAULT ''"},
    {"ALTER TABLE Pedidos ADD COLUMN cliente_telefono TEXT DEFAULT ''"},
    // 4
    {"ALTER TABLE Metodos_Pago ADD COLUMN activo BOOLEAN DEFAULT 1"},
    {"ALTER TABLE Metodos_Pago ADD COLUMN sede_id TEXT DEFAULT ''"},
    {"ALTER TABLE Metodos_Pago ADD COLUMN requiere_banco BOOLEAN DEFAULT 0"},
    {"ALTER TABLE Metodos_Pago ADD COLUMN canal TEXT DEFAULT 'OTRO'"},
    // 5
    {"ALTER TABLE Usuarios ADD COLUMN sede_id TEXT"},
    // 6
    {"ALTER TABLE Configuracion_Local ADD COLUMN tasa_bcv_nube REAL DEFAULT 1.0"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN puntos_ajuste REAL DEFAULT 0.0"},
    // 7
    {"ALTER TABLE Pedidos ADD COLUMN propina REAL DEFAULT 0.0"},
    // 8
    {"ALTER TABLE Configuracion_Local ADD COLUMN supabase_url TEXT"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN supabase_key TEXT"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN recibo_moneda TEXT DEFAULT 'ambos'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN recibo_propina BOOLEAN DEFAULT 1"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN recibo_logo BOOLEAN DEFAULT 0"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN recibo_nombre BOOLEAN DEFAULT 1"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN impresora_recibo TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN cabecera_recibo TEXT DEFAULT 'GRACIAS POR SU COMPRA'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN pie_recibo TEXT DEFAULT ''"},
    // 9, 10
    {"UPDATE Productos SET activo = 1 WHERE activo IS NULL"},
    {"UPDATE Metodos_Pago SET activo = 1 WHERE activo IS NULL"},
    // 11
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_fecha ON Pedidos(fecha_creacion)"},
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_estado_cierre ON Pedidos(estado, fecha_cierre)"},
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_propina_activa ON Pedidos(estado, usuario_id, fecha_cierre DESC, "
     "fecha_creacion DESC) WHERE propina > 0"},
    {"CREATE INDEX IF NOT EXISTS idx_pagos_pedido_id ON Pagos_Pedido(pedido_id)"},
    {"CREATE INDEX IF NOT EXISTS idx_cierres_caja_fecha ON Cierres_Caja(fecha_cierre)"},
    // 12
    {"ALTER TABLE Cierres_Caja ADD COLUMN tipo_reporte TEXT DEFAULT 'Z'"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN numero_informe INTEGER DEFAULT 1"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN primer_documento TEXT DEFAULT ''"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN ultimo_documento TEXT DEFAULT ''"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN cantidad_ventas INTEGER DEFAULT 0"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN ventas_brutas REAL DEFAULT 0"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN total_descuentos REAL DEFAULT 0"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN total_reembolsos REAL DEFAULT 0"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN total_credito REAL DEFAULT 0"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN venta_neta REAL DEFAULT 0"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN tasa_bcv REAL DEFAULT 1"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN detalle_json TEXT DEFAULT ''"},
    {"ALTER TABLE Cierres_Caja ADD COLUMN usuario_id TEXT DEFAULT ''"},
    // 13
    {"CREATE INDEX IF NOT EXISTS idx_detalles_producto ON Detalles_Pedido(producto_id)"},
    // 14
    {"ALTER TABLE Sync_Outbox ADD COLUMN max_intentos INTEGER DEFAULT 5"},
    {"ALTER TABLE Sync_Outbox ADD COLUMN proximo_intento DATETIME"},
    {"ALTER TABLE Sync_Outbox ADD COLUMN error_ultimo TEXT"},
    // 15
    {"CREATE INDEX IF NOT EXISTS idx_outbox_worker ON Sync_Outbox(estado, proximo_intento) "
     "WHERE estado = 'pendiente'"},
    // 16
    {"ALTER TABLE Pedidos ADD COLUMN cierre_turno_id TEXT"},
    // 17
    {R"(CREATE TABLE IF NOT EXISTS Cierres_Turno (
  id TEXT PRIMARY KEY,
  sede_id TEXT,
  usuario_id TEXT,
  fecha_cierre TEXT,
  total_sistema REAL,
  total_fisico REAL,
  diferencia REAL,
  payload_json TEXT,
  created_at TEXT
))"},
    // 18
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_cierre_turno ON Pedidos(cierre_turno_id)"},
    // 19
    {R"(CREATE TABLE IF NOT EXISTS Cuentas_Bancarias (
  id TEXT PRIMARY KEY,
  alias TEXT NOT NULL,
  canal TEXT NOT NULL,
  banco TEXT NOT NULL,
  cedula_rif TEXT DEFAULT '',
  telefono TEXT DEFAULT '',
  correo_o_identificador TEXT DEFAULT '',
  titular TEXT DEFAULT '',
  activo BOOLEAN DEFAULT 1
))"},
    // 20
    {"ALTER TABLE Cuentas_Bancarias ADD COLUMN sede_id TEXT DEFAULT ''"},
    // 21
    {"CREATE INDEX IF NOT EXISTS idx_cuentas_bancarias_canal ON Cuentas_Bancarias(canal)"},
    {"CREATE INDEX IF NOT EXISTS idx_cierres_turno_created ON Cierres_Turno(created_at)"},
    // 22
    {"ALTER TABLE Configuracion_Local ADD COLUMN ultima_sync_down DATETIME"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN ultima_sync_up DATETIME"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN impresora_cocina TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN impresora_credito TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN tipo_impresora_recibo TEXT DEFAULT 'windows'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN papel_recibo TEXT DEFAULT '80mm'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN copias_recibo INTEGER DEFAULT 1"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN margen_recibo TEXT DEFAULT "
     "'{\"arriba\":0,\"abajo\":10,\"izquierda\":0,\"derecha\":10}'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN recibo_barras BOOLEAN DEFAULT 0"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN logo_full_width BOOLEAN DEFAULT 0"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN fuente_recibo TEXT DEFAULT 'Courier New'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN tamano_fuente_recibo INTEGER DEFAULT 100"},
    // 23
    {"ALTER TABLE Productos ADD COLUMN notas_preparacion TEXT DEFAULT '[]'"},
    {"ALTER TABLE Productos ADD COLUMN id_pos TEXT DEFAULT ''"},
    {"ALTER TABLE Productos ADD COLUMN grupo_similar TEXT DEFAULT ''"},
    // 24
    {"ALTER TABLE Configuracion_Local ADD COLUMN zona_horaria TEXT DEFAULT 'America/Caracas'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN codigo_terminal TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN refresh_token TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN modulo_mesero_activo BOOLEAN DEFAULT 1"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN pos_instance_id TEXT DEFAULT ''"},
    // 25
    {"ALTER TABLE Usuarios ADD COLUMN email TEXT"},
    {"ALTER TABLE Usuarios ADD COLUMN password_hash TEXT"},
    // 26
    {"ALTER TABLE Pedidos ADD COLUMN mesa_identificador TEXT DEFAULT ''"},
    // 27
    {R"(CREATE TABLE IF NOT EXISTS Comandas_Externas (
  id TEXT PRIMARY KEY,
  tipo TEXT NOT NULL DEFAULT 'comanda',
  mesa_identificador TEXT NOT NULL,
  mesero_nombre TEXT,
  mesero_id TEXT,
  cliente_nombre TEXT,
  comentario_general TEXT,
  metodo_pago_sugerido TEXT,
  items_json TEXT NOT NULL DEFAULT '[]',
  estado TEXT DEFAULT 'pendiente',
  recibido_en DATETIME DEFAULT CURRENT_TIMESTAMP
))"},
    // 28
    {"ALTER TABLE Comandas_Externas ADD COLUMN pedido_id TEXT DEFAULT ''"},
    // 29
    {"ALTER TABLE Configuracion_Local ADD COLUMN tamano_fuente_cocina INTEGER DEFAULT 100"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN copias_cocina INTEGER DEFAULT 1"},
    // 30
    {R"(CREATE TABLE IF NOT EXISTS Estaciones_Impresion (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  impresora TEXT NOT NULL DEFAULT '',
  tipo_impresora TEXT DEFAULT 'windows',
  papel TEXT DEFAULT '80mm',
  tamano_fuente INTEGER DEFAULT 100,
  copias INTEGER DEFAULT 1,
  es_principal BOOLEAN DEFAULT 0,
  activa BOOLEAN DEFAULT 1
))"},
    // 31
    {"ALTER TABLE Estaciones_Impresion ADD COLUMN copias INTEGER DEFAULT 1"},
    // 32
    {"ALTER TABLE Categorias ADD COLUMN estacion_id TEXT DEFAULT ''"},
    {"ALTER TABLE Categorias ADD COLUMN separa_comanda BOOLEAN DEFAULT 0"},
    // 33
    {"ALTER TABLE Productos ADD COLUMN estacion_id TEXT DEFAULT ''"},
    // 34
    {nullptr, &inicializarEstacionesImpresion},
    // 35
    {"ALTER TABLE Configuracion_Local ADD COLUMN nombre_empresa TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN nombre_local TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN rif_empresa TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN telefono_empresa TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN direccion_empresa TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN moneda_principal TEXT DEFAULT 'usd'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN modo_operacion TEXT DEFAULT 'restaurante'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN permitir_descuentos BOOLEAN DEFAULT 1"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN requiere_mesa BOOLEAN DEFAULT 0"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN requiere_cliente BOOLEAN DEFAULT 0"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN idioma TEXT DEFAULT 'es'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN esquema_colores TEXT DEFAULT 'oscuro'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN filas_cuadricula INTEGER DEFAULT 5"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN columnas_cuadricula INTEGER DEFAULT 3"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN teclado_virtual BOOLEAN DEFAULT 0"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN zoom INTEGER DEFAULT 100"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN diseno TEXT DEFAULT 'visual'"},
    // 36
    {"ALTER TABLE Cuentas_Por_Cobrar ADD COLUMN sede_id TEXT DEFAULT ''"},
    {"ALTER TABLE Cuentas_Por_Cobrar ADD COLUMN factura_nube_id TEXT DEFAULT ''"},
    {"ALTER TABLE Cuentas_Por_Cobrar ADD COLUMN numero_documento TEXT DEFAULT ''"},
    {"ALTER TABLE Cuentas_Por_Cobrar ADD COLUMN total_original REAL DEFAULT 0"},
    {"ALTER TABLE Cuentas_Por_Cobrar ADD COLUMN fecha_venta TEXT DEFAULT ''"},
    {"ALTER TABLE Cuentas_Por_Cobrar ADD COLUMN cliente_cedula TEXT DEFAULT ''"},
    {"ALTER TABLE Cuentas_Por_Cobrar ADD COLUMN cliente_telefono TEXT DEFAULT ''"},
    // 37
    {"ALTER TABLE Pagos_Pedido ADD COLUMN fecha_pago TEXT DEFAULT ''"},
    {"ALTER TABLE Pagos_Pedido ADD COLUMN referencia TEXT DEFAULT ''"},
    {"ALTER TABLE Pagos_Pedido ADD COLUMN cuenta_receptora_alias TEXT DEFAULT ''"},
    {"ALTER TABLE Pagos_Pedido ADD COLUMN comprobante_url TEXT DEFAULT ''"},
    {"ALTER TABLE Pagos_Pedido ADD COLUMN verificado BOOLEAN DEFAULT 0"},
    // 38
    {"ALTER TABLE Pedidos ADD COLUMN estado_mesa TEXT DEFAULT 'ABIERTA'"},
    {"ALTER TABLE Pedidos ADD COLUMN total_pagado REAL DEFAULT 0.0"},
    {"ALTER TABLE Pedidos ADD COLUMN saldo_pendiente REAL DEFAULT 0.0"},
    // 39
    {"ALTER TABLE Detalles_Pedido ADD COLUMN nombre_producto TEXT DEFAULT ''"},
    {"ALTER TABLE Detalles_Pedido ADD COLUMN descuento REAL DEFAULT 0"},
    // 40
    {"ALTER TABLE Productos ADD COLUMN id_pos TEXT DEFAULT ''"},
    // 41
    {"ALTER TABLE Configuracion_Local ADD COLUMN empresa_id TEXT DEFAULT ''"},
    // 42
    {"ALTER TABLE Productos ADD COLUMN aplica_listas_precios BOOLEAN DEFAULT 1"},
    // 43
    {"ALTER TABLE Clientes ADD COLUMN lista_precio_id TEXT DEFAULT ''"},
    // 44
    {"ALTER TABLE Configuracion_Local ADD COLUMN modo_cierre TEXT DEFAULT 'TURNOS'"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN promo_2x1_producto_id TEXT DEFAULT ''"},
    // 45
    {"ALTER TABLE Pagos_Pedido ADD COLUMN cierre_turno_id TEXT DEFAULT ''"},
    {"ALTER TABLE Pagos_Pedido ADD COLUMN origen TEXT DEFAULT 'venta_local'"},
    // 46
    {"CREATE INDEX IF NOT EXISTS idx_pagos_cierre_turno ON Pagos_Pedido(cierre_turno_id)"},
    {"CREATE INDEX IF NOT EXISTS idx_listas_precios_empresa ON Listas_Precios(empresa_id, estado_activo)"},
    {"CREATE INDEX IF NOT EXISTS idx_prod_precios_prod ON Productos_Precios(producto_id, lista_precio_id)"},
    // The company and user that shift closings and Z reports carry when none is known.
    {"ALTER TABLE Configuracion_Local ADD COLUMN empresa_id_respaldo TEXT DEFAULT ''"},
    {"ALTER TABLE Configuracion_Local ADD COLUMN usuario_id_respaldo TEXT DEFAULT ''"},
    // The fallback manager PIN, kept only as a bcrypt hash.
    {"ALTER TABLE Configuracion_Local ADD COLUMN pin_gerente_respaldo TEXT DEFAULT ''"},
    // 47
    {"INSERT OR IGNORE INTO Configuracion_Local (id, sede_id, tasa_bcv_nube, puntos_ajuste, zona_horaria, "
     "modulo_mesero_activo, modo_cierre) VALUES (1, 'sede-default', 1.0, 0.0, 'America/Caracas', 1, 'TURNOS')"},
    // 48
    {"INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('sistema', 'Sistema Nube', 'admin')"},
    // 49
    {kCerrarPedidosViejos},
    // 50
    {kLiberarComandasViejas},
    // 51
    {nullptr, &repararNombresDetallesPedido},
    // 52: every open-account save reads and rewrites one order's lines.
    {"CREATE INDEX IF NOT EXISTS idx_detalles_pedido ON Detalles_Pedido(pedido_id)"},
    // 53: an order is looked up by the first characters of its id in any
    // letter case (LIKE's own folding), which only a NOCASE index can serve.
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_id_nocase ON Pedidos(id COLLATE NOCASE)"},
    // 54: the outbox worker takes the oldest pending rows first; without this
    // a week of backlog is sorted whole every round.
    {"CREATE INDEX IF NOT EXISTS idx_outbox_orden ON Sync_Outbox(creado_en) WHERE estado = 'pendiente'"},
    // 55: the kitchen tickets a save promised and that are not out yet.
    {R"(CREATE TABLE IF NOT EXISTS Trabajos_Cocina (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pedido_id TEXT NOT NULL,
  ronda INTEGER NOT NULL DEFAULT 0,
  tipo TEXT NOT NULL,
  copias INTEGER NOT NULL DEFAULT 0,
  datos TEXT NOT NULL DEFAULT '{}',
  iniciado INTEGER NOT NULL DEFAULT 0,
  creado DATETIME DEFAULT CURRENT_TIMESTAMP
))"},
    // 56: every order line is resolved by the product's cloud id or barcode.
    {"CREATE INDEX IF NOT EXISTS idx_productos_id_pos ON Productos(id_pos)"},
    {"CREATE INDEX IF NOT EXISTS idx_productos_codigo_barras ON Productos(codigo_barras)"},
    // 57: the history's day filter is two ranges, on the close stamp and on
    // the creation stamp, plus the few stamps that do not start with a date.
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_fecha_cierre ON Pedidos(fecha_cierre)"},
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_fecha_sin_formato ON Pedidos(fecha_creacion) WHERE "
     "COALESCE(NULLIF(fecha_cierre, ''), fecha_creacion) NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"},
    // 58: a kitchen line that carries only a name finds its products by the
    // name trimmed and with ASCII letters in lower case.
    {"CREATE INDEX IF NOT EXISTS idx_productos_nombre_ruta ON Productos(lower(trim(nombre, char(32, 9, 10, 13, 11, 12))))"},
    // 59: a waiter's request looks for its table among the open accounts
    // only, not through every sale ever made.
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_cuentas_abiertas ON Pedidos(fecha_creacion) "
     "WHERE estado = 'abierto' OR estado_mesa = 'PAGADA_EN_MESA'"},
    // 60: the closing and count windows read sales and payments by their UTC
    // instant, exactly as they compute it, instead of turning every stamp
    // ever written: a sale's from its close (else creation) stamp, a
    // payment's from its own stamp (one without falls back to its sale's).
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_momento ON Pedidos(datetime(COALESCE(NULLIF(fecha_cierre, ''), "
     "fecha_creacion)))"},
    {"CREATE INDEX IF NOT EXISTS idx_pagos_momento ON Pagos_Pedido(datetime(NULLIF(fecha_pago, '')))"},
    // The tips report's first cut: tipped sales by the date their stamp starts with.
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_propina_fecha ON Pedidos(substr(COALESCE(fecha_cierre, fecha_creacion), "
     "1, 10)) WHERE propina > 0"},
    // 61: a debtor's debts are looked up by the debt's customer and by the
    // customer's orders, a sale's receivable by its order or cloud invoice.
    {"CREATE INDEX IF NOT EXISTS idx_cuentas_cobrar_cliente ON Cuentas_Por_Cobrar(cliente_id)"},
    {"CREATE INDEX IF NOT EXISTS idx_cuentas_cobrar_pedido ON Cuentas_Por_Cobrar(pedido_id)"},
    {"CREATE INDEX IF NOT EXISTS idx_cuentas_cobrar_factura ON Cuentas_Por_Cobrar(factura_nube_id)"},
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_cliente ON Pedidos(cliente_id)"},
    // 62: a waiter's request finds its table's open account by the table's
    // and the name's trimmed lower-case forms, instead of reading every
    // open account for each request.
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_abiertas_mesa ON Pedidos(lower(trim(mesa_identificador, char(32, 9, 10, "
     "13, 11, 12)))) WHERE estado = 'abierto' OR estado_mesa = 'PAGADA_EN_MESA'"},
    {"CREATE INDEX IF NOT EXISTS idx_pedidos_abiertas_nombre ON Pedidos(lower(trim(nombre_eventual, char(32, 9, 10, "
     "13, 11, 12)))) WHERE estado = 'abierto' OR estado_mesa = 'PAGADA_EN_MESA'"},
};

}  // namespace

// Opens no transaction, so unless the caller holds one SQLite commits each statement by itself. A
// run cut off halfway therefore keeps what it has done, and the next one passes over that and
// reaches the rest. Everything goes through the one connection given, which must be usable: on a
// lease already returned each SQL step would only yield an error, and those errors would be
// dropped without a trace. Nothing is reported back, so a caller that depends on a table or column
// has to find out by using it.
void ejecutarMigraciones(Enlace& con) {
  // Array order is running order, and a step belongs after what it names. Step 34 reads
  // impresora_cocina from 22 and the kitchen copies and size from 29, 47 fills modo_cierre from
  // 44, and 49 sets estado_mesa from 38. The settings row of 47 comes after the station step:
  // where nothing made it earlier, the kitchen station starts with a blank printer and size 100,
  // and a later opening copies them from the settings through the repairs. Step 49 closes an order
  // opened 25 hours ago but leaves one of 23 hours.
  for (const Paso& p : kPasos) {
    // On a file that is already current the very first step fails because its column is there, so
    // stopping at an error would mean never getting past step 1. An index whose table does not
    // exist yet is skipped the same way, and gets made at the first opening after the table
    // appears. The same silence hides a misspelt statement: try a new step on its own, both on a
    // file that lacks its change and on one that has it.
    if (p.sql) (void)con.ejecutar(p.sql);
    else p.fn(con);
  }
}

}  // namespace tarvo::bd
