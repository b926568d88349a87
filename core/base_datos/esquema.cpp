// The base tables as a file of the first version created them; later columns
// and tables come from the migrations, so older files end up the same shape.
#include "core/base_datos/esquema.h"

namespace tarvo::bd {

namespace {

// IF NOT EXISTS leaves a table that is already there untouched, so a column added here reaches new
// files only; existing ones need a migration. Configuracion_Local holds one row at most, because
// its key must be 1. With foreign keys on, deleting a row of Pedidos also deletes its
// Detalles_Pedido and Pagos_Pedido, but is refused while Cuentas_Por_Cobrar refers to it, as that
// key has no cascade. Productos_Precios accepts one price per product and list: a second row for
// the same pair fails, even with another cantidad_minima.
constexpr const char* kTablasBase[] = {
    R"(CREATE TABLE IF NOT EXISTS Configuracion_Local (
  id INTEGER PRIMARY KEY,
  sede_id TEXT NOT NULL,
  master_key TEXT,
  tasa_bcv_nube REAL DEFAULT 1.0,
  puntos_ajuste REAL DEFAULT 0.0,
  supabase_url TEXT,
  supabase_key TEXT,
  CHECK (id = 1)
))",
    R"(CREATE TABLE IF NOT EXISTS Usuarios (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  pin_hash TEXT,
  rol TEXT NOT NULL DEFAULT 'cajero',
  email TEXT,
  password_hash TEXT
))",
    R"(CREATE TABLE IF NOT EXISTS Clientes (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  rif_cedula TEXT,
  telefono TEXT,
  email TEXT,
  lista_precio_id TEXT DEFAULT ''
))",
    R"(CREATE TABLE IF NOT EXISTS Categorias (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL
))",
    R"(CREATE TABLE IF NOT EXISTS Productos (
  id TEXT PRIMARY KEY,
  id_pos TEXT DEFAULT '',
  categoria_id TEXT,
  nombre TEXT NOT NULL,
  codigo_barras TEXT,
  precio_venta REAL NOT NULL,
  costo REAL NOT NULL DEFAULT 0,
  precio_modificable BOOLEAN DEFAULT FALSE,
  aplica_listas_precios BOOLEAN DEFAULT 1,
  activo BOOLEAN DEFAULT TRUE,
  grupo_similar TEXT DEFAULT '',
  FOREIGN KEY (categoria_id) REFERENCES Categorias(id)
))",
    R"(CREATE TABLE IF NOT EXISTS Metodos_Pago (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  activo BOOLEAN DEFAULT TRUE
))",
    R"(CREATE TABLE IF NOT EXISTS Pedidos (
  id TEXT PRIMARY KEY,
  sede_id TEXT,
  usuario_id TEXT NOT NULL,
  cliente_id TEXT,
  nombre_eventual TEXT,
  total REAL NOT NULL,
  tasa_bcv REAL,
  descuento REAL DEFAULT 0,
  tipo TEXT NOT NULL,
  estado TEXT NOT NULL,
  mesa_identificador TEXT,
  nota TEXT,
  fecha_creacion DATETIME DEFAULT CURRENT_TIMESTAMP,
  fecha_cierre DATETIME,
  FOREIGN KEY (usuario_id) REFERENCES Usuarios(id)
))",
    R"(CREATE TABLE IF NOT EXISTS Detalles_Pedido (
  id TEXT PRIMARY KEY,
  pedido_id TEXT NOT NULL,
  producto_id TEXT NOT NULL,
  nombre_producto TEXT DEFAULT '',
  cantidad REAL NOT NULL,
  precio_unitario REAL NOT NULL,
  descuento REAL DEFAULT 0,
  notas TEXT,
  impreso_cocina BOOLEAN DEFAULT FALSE,
  FOREIGN KEY (pedido_id) REFERENCES Pedidos(id) ON DELETE CASCADE
))",
    R"(CREATE TABLE IF NOT EXISTS Pagos_Pedido (
  id TEXT PRIMARY KEY,
  pedido_id TEXT NOT NULL,
  tipo_pago TEXT NOT NULL,
  monto REAL NOT NULL,
  FOREIGN KEY (pedido_id) REFERENCES Pedidos(id) ON DELETE CASCADE
))",
    R"(CREATE TABLE IF NOT EXISTS Cuentas_Por_Cobrar (
  id TEXT PRIMARY KEY,
  pedido_id TEXT NOT NULL,
  cliente_id TEXT,
  nombre_eventual TEXT,
  monto_adeudado REAL NOT NULL,
  estado TEXT DEFAULT 'pendiente',
  FOREIGN KEY (pedido_id) REFERENCES Pedidos(id)
))",
    R"(CREATE TABLE IF NOT EXISTS Auditoria_Local (
  id TEXT PRIMARY KEY,
  fecha DATETIME DEFAULT CURRENT_TIMESTAMP,
  usuario_id TEXT NOT NULL,
  accion TEXT NOT NULL,
  detalle TEXT,
  gerente_aprobador_id TEXT
))",
    R"(CREATE TABLE IF NOT EXISTS Sync_Outbox (
  id TEXT PRIMARY KEY,
  entidad TEXT NOT NULL,
  operacion TEXT NOT NULL,
  payload_json TEXT NOT NULL,
  estado TEXT DEFAULT 'pendiente',
  intentos INTEGER DEFAULT 0,
  creado_en DATETIME DEFAULT CURRENT_TIMESTAMP
))",
    R"(CREATE TABLE IF NOT EXISTS Cierres_Caja (
  id INTEGER PRIMARY KEY,
  fecha_cierre TEXT NOT NULL,
  total_sistema REAL NOT NULL DEFAULT 0,
  total_fisico REAL NOT NULL DEFAULT 0
))",
    R"(CREATE TABLE IF NOT EXISTS Estaciones_Impresion (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  impresora TEXT NOT NULL DEFAULT '',
  tipo_impresora TEXT DEFAULT 'windows',
  papel TEXT DEFAULT '80mm',
  tamano_fuente INTEGER DEFAULT 100,
  es_principal BOOLEAN DEFAULT 0,
  activa BOOLEAN DEFAULT 1
))",
    R"(CREATE TABLE IF NOT EXISTS Listas_Precios (
  id TEXT PRIMARY KEY,
  empresa_id TEXT DEFAULT '',
  nombre TEXT NOT NULL,
  tipo_calculo TEXT DEFAULT 'MANUAL',
  porcentaje_modificador REAL DEFAULT 0,
  moneda TEXT DEFAULT 'USD',
  estado_activo BOOLEAN DEFAULT 1,
  cantidad_minima REAL,
  fecha_creacion TEXT DEFAULT ''
))",
    R"(CREATE TABLE IF NOT EXISTS Productos_Precios (
  id TEXT PRIMARY KEY,
  producto_id TEXT NOT NULL,
  lista_precio_id TEXT NOT NULL,
  precio REAL NOT NULL DEFAULT 0,
  cantidad_minima REAL,
  fecha_actualizacion TEXT DEFAULT '',
  UNIQUE (producto_id, lista_precio_id)
))",
};

}  // namespace

// Opens no transaction of its own, so unless the caller holds one, tables made before a failure
// stay in the file. A later run passes over them and carries on with the rest. InitDB reaches this
// before the migrations and closes the pool when it fails.
Resultado<void> createTables(Enlace& con) {
  // Each entry holds a single statement; Conexion::tomar refuses a text with a second one behind
  // the first.
  for (const char* sql : kTablasBase) {
    // The error is built anew with type BaseDatos, whatever type the failed call gave, and carries
    // the whole CREATE TABLE text after "Query: " so that the message shows which table failed.
    if (auto r = con.ejecutar(sql); !r)
      return fallo(Error{"error creando tabla: " + r.error().mensaje + "\nQuery: " + sql, TipoError::BaseDatos});
  }
  // Success means that every statement ran, not that the tables have the current columns: one from
  // an older file may still lack some until ejecutarMigraciones has run.
  return {};
}

}  // namespace tarvo::bd
