-- A file as an early version left it: base tables with fewer columns, none of
-- the later tables or indexes, and some rows of every kind.
CREATE TABLE Configuracion_Local (id INTEGER PRIMARY KEY, sede_id TEXT NOT NULL, master_key TEXT, CHECK (id = 1));
CREATE TABLE Usuarios (id TEXT PRIMARY KEY, nombre TEXT NOT NULL, pin_hash TEXT, rol TEXT NOT NULL DEFAULT 'cajero');
CREATE TABLE Clientes (id TEXT PRIMARY KEY, nombre TEXT NOT NULL, rif_cedula TEXT, telefono TEXT, email TEXT);
CREATE TABLE Categorias (id TEXT PRIMARY KEY, nombre TEXT NOT NULL);
CREATE TABLE Productos (id TEXT PRIMARY KEY, categoria_id TEXT, nombre TEXT NOT NULL, codigo_barras TEXT,
  precio_venta REAL NOT NULL, costo REAL NOT NULL DEFAULT 0, activo BOOLEAN DEFAULT TRUE,
  FOREIGN KEY (categoria_id) REFERENCES Categorias(id));
CREATE TABLE Metodos_Pago (id TEXT PRIMARY KEY, nombre TEXT NOT NULL);
CREATE TABLE Pedidos (id TEXT PRIMARY KEY, sede_id TEXT, usuario_id TEXT NOT NULL, cliente_id TEXT,
  nombre_eventual TEXT, total REAL NOT NULL, tipo TEXT NOT NULL, estado TEXT NOT NULL,
  fecha_creacion DATETIME DEFAULT CURRENT_TIMESTAMP, fecha_cierre DATETIME,
  FOREIGN KEY (usuario_id) REFERENCES Usuarios(id));
CREATE TABLE Detalles_Pedido (id TEXT PRIMARY KEY, pedido_id TEXT NOT NULL, producto_id TEXT NOT NULL,
  cantidad REAL NOT NULL, precio_unitario REAL NOT NULL, notas TEXT, impreso_cocina BOOLEAN DEFAULT FALSE,
  FOREIGN KEY (pedido_id) REFERENCES Pedidos(id) ON DELETE CASCADE);
CREATE TABLE Pagos_Pedido (id TEXT PRIMARY KEY, pedido_id TEXT NOT NULL, tipo_pago TEXT NOT NULL, monto REAL NOT NULL,
  FOREIGN KEY (pedido_id) REFERENCES Pedidos(id) ON DELETE CASCADE);
CREATE TABLE Cuentas_Por_Cobrar (id TEXT PRIMARY KEY, pedido_id TEXT NOT NULL, cliente_id TEXT, nombre_eventual TEXT,
  monto_adeudado REAL NOT NULL, estado TEXT DEFAULT 'pendiente', FOREIGN KEY (pedido_id) REFERENCES Pedidos(id));
CREATE TABLE Auditoria_Local (id TEXT PRIMARY KEY, fecha DATETIME DEFAULT CURRENT_TIMESTAMP, usuario_id TEXT NOT NULL,
  accion TEXT NOT NULL, detalle TEXT, gerente_aprobador_id TEXT);
CREATE TABLE Sync_Outbox (id TEXT PRIMARY KEY, entidad TEXT NOT NULL, operacion TEXT NOT NULL, payload_json TEXT NOT NULL,
  estado TEXT DEFAULT 'pendiente', intentos INTEGER DEFAULT 0, creado_en DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE Cierres_Caja (id INTEGER PRIMARY KEY, fecha_cierre TEXT NOT NULL, total_sistema REAL NOT NULL DEFAULT 0,
  total_fisico REAL NOT NULL DEFAULT 0);
CREATE TABLE Estaciones_Impresion (id TEXT PRIMARY KEY, nombre TEXT NOT NULL, impresora TEXT NOT NULL DEFAULT '',
  tipo_impresora TEXT DEFAULT 'windows', papel TEXT DEFAULT '80mm', tamano_fuente INTEGER DEFAULT 100,
  es_principal BOOLEAN DEFAULT 0, activa BOOLEAN DEFAULT 1);
CREATE TABLE Listas_Precios (id TEXT PRIMARY KEY, empresa_id TEXT DEFAULT '', nombre TEXT NOT NULL,
  tipo_calculo TEXT DEFAULT 'MANUAL', porcentaje_modificador REAL DEFAULT 0, moneda TEXT DEFAULT 'USD',
  estado_activo BOOLEAN DEFAULT 1, cantidad_minima REAL, fecha_creacion TEXT DEFAULT '');
CREATE TABLE Productos_Precios (id TEXT PRIMARY KEY, producto_id TEXT NOT NULL, lista_precio_id TEXT NOT NULL,
  precio REAL NOT NULL DEFAULT 0, cantidad_minima REAL, fecha_actualizacion TEXT DEFAULT '',
  UNIQUE (producto_id, lista_precio_id));

INSERT INTO Configuracion_Local (id, sede_id, master_key) VALUES (1, 'sede-centro', '');
INSERT INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('u-ana', 'Ana', '1234', 'gerente');
INSERT INTO Clientes (id, nombre, rif_cedula) VALUES ('c-1', 'Luis Pérez', 'V12345678');
INSERT INTO Categorias (id, nombre) VALUES ('cat-bebidas', 'Bebidas');
INSERT INTO Productos (id, categoria_id, nombre, codigo_barras, precio_venta, costo, activo)
  VALUES ('p-cafe', 'cat-bebidas', 'Café', '7590001', 1.5, 0.4, NULL);
INSERT INTO Metodos_Pago (id, nombre) VALUES ('m-efectivo', 'Efectivo $');
INSERT INTO Pedidos (id, sede_id, usuario_id, total, tipo, estado, fecha_creacion, fecha_cierre)
  VALUES ('v-1', 'sede-centro', 'u-ana', 3.0, 'venta', 'cobrado', '2024-03-09T10:00:00-04:00', '2024-03-09T10:05:00-04:00');
INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, cantidad, precio_unitario)
  VALUES ('d-1', 'v-1', 'p-cafe', 2, 1.5);
INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('pg-1', 'v-1', 'Efectivo $', 3.0);
INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES ('o-1', 'ventas', 'RPC', '{}');
INSERT INTO Cierres_Caja (fecha_cierre, total_sistema, total_fisico) VALUES ('2024-03-09', 3.0, 3.0);
INSERT INTO Estaciones_Impresion (id, nombre, impresora, es_principal) VALUES ('est_cocina', 'Cocina', 'Epson', 1);
