// The point of sale's first reads through the bridge of the real terminal,
// on a database seeded with the sqlite3 command line: catalogue, price lists
// and payment methods from the tables, and the bank accounts fetched once
// from the cloud stand-in.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { RAIZ_PROYECTO, abrirNavegador, abrirConBase, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { omitir } from '../omitir.mjs';


const SEMILLA = path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json');

const SIEMBRA = `
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, precio_modificable, activo, notas_preparacion)
  VALUES ('e2e-p2', 'Tequeños', NULL, 6, 0, 1, '["Con salsa"]'), ('e2e-p1', 'Café Negro', '7591', 1.5, 1, 1, NULL),
         ('e2e-p3', 'Oculto', NULL, 1, 0, 0, NULL);
INSERT INTO Listas_Precios (id, nombre, estado_activo, cantidad_minima) VALUES ('e2e-mayor', 'Mayor', 1, 6), ('e2e-detal', 'Detal', 1, NULL);
INSERT INTO Productos_Precios (id, producto_id, lista_precio_id, precio, cantidad_minima)
  VALUES ('pp1', 'e2e-p1', 'e2e-mayor', 1.25, 6), ('pp2', 'e2e-p1', 'e2e-detal', 1.4, NULL);
INSERT INTO Metodos_Pago (id, nombre, activo, sede_id) VALUES ('m1', 'Efectivo USD', 1, ''), ('m2', 'Zelle', 1, 'e2e-sede'),
  ('m3', 'De otra sede', 1, 'otra');
`;

export default function ({ prueba }) {
  prueba('el catálogo, las listas, los métodos y las cuentas bancarias llegan por el puente', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = JSON.parse(readFileSync(SEMILLA, 'utf8')).tablas;
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      const bd = await abrirConBase(pagina, terminal);
      sql(bd, SIEMBRA);
      sql(bd, `UPDATE Configuracion_Local SET sede_id = 'e2e-sede', empresa_id = '${demo.empresas[0].id}', ultima_sync_down = NULL WHERE id = 1`);

      const llamar = (op) => pagina.evaluate((n) => window.tarvo.App[n](), op);

      const catalogo = await llamar('ObtenerCatalogo');
      assert.deepEqual(catalogo.map((p) => p.producto_id), ['e2e-p2', 'e2e-p1']);
      assert.deepEqual(catalogo[0].notas_preparacion, ['Con salsa']);
      assert.ok(!('precios_listas' in catalogo[0]));
      assert.deepEqual(catalogo[1].precios_listas, { 'e2e-mayor': 1.25, 'e2e-detal': 1.4 });
      assert.deepEqual(catalogo[1].precios_minimos, { 'e2e-mayor': 6 });
      assert.equal(catalogo[1].codigo_barras, '7591');

      const listas = await llamar('ObtenerListasPrecios');
      assert.deepEqual(listas.map((l) => [l.nombre, l.cantidad_minima]), [['Detal', null], ['Mayor', 6]]);

      assert.deepEqual(await llamar('ObtenerMetodosPago'), ['Efectivo USD', 'Zelle']);

      const esperadas = demo.empresas_cuentas_bancarias.map((c) => c.alias);
      const primeras = await llamar('ObtenerCuentasBancarias');
      assert.deepEqual(primeras.map((c) => c.alias), esperadas);
      assert.equal(sql(bd, 'SELECT COUNT(*) FROM Cuentas_Bancarias'), String(esperadas.length));
      // Kept locally: with the cloud gone they still come, from the table.
      nube.cerrar();
      const segundas = await llamar('ObtenerCuentasBancarias');
      assert.deepEqual(segundas.map((c) => c.alias).sort(), [...esperadas].sort());
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
