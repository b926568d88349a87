// A counted shift reaches the cloud through the outbox: while its row waits
// the history shows it unsynchronised, once the row is gone synchronised, and
// the cloud holds the closing, its line and the day's sale linked. The
// history's refresh then brings the cloud's copy back and says how many came,
// and the history still lists the count once.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { buscarBaseDatos, abrirNavegador, entrarConPin, iniciarTerminal, sqlite } from '../terminal.mjs';
import { abrirVinculada, iniciarNube, leerNube } from '../nube.mjs';
import { esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const SEDE_PRINCIPAL = '6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01';

export default function ({ prueba }) {
  prueba('un cierre de turno contado llega a la nube con su línea y sus ventas, y vuelve al historial', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); }
    // The first attempt is refused, so the history is read while the row waits.
    const nube = await iniciarNube({ claves: ['DEMO_PIN_GERENTE'], fallas: ['POST /rest/v1/cierres_caja=503x1'] });
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador();
    const leer = (ruta) => leerNube(nube, ruta);
    try {
      const { pagina } = nav;
      const llamar = await abrirVinculada(pagina, terminal, nube, SEDE_PRINCIPAL);
      await pagina.reload();
      await entrarConPin(pagina, nube.DEMO_PIN_GERENTE);
      const bd = buscarBaseDatos(terminal.conf);

      // A sale first, so that the closing's date has one to link.
      const [producto] = await llamar('ObtenerCatalogo');
      const linea = { producto_id: producto.id, nombre: producto.nombre, cantidad: 1, precio_unitario: 10 };
      const venta = await llamar('FinalizarVenta', '', SEDE_PRINCIPAL, '', '', 'Rosa', '', '', '', [linea],
        [{ tipo_pago: 'Efectivo USD', monto: 10 }], 10, 10, 40, 0, 0);
      const [factura] = await esperar(async () => {
        const f = await leer(`ventas_facturas?id_pos=eq.${venta}&select=id,fecha_venta`);
        return f.length ? f : null;
      }, 'la venta en la nube', 60000, 250);
      const fecha = factura.fecha_venta.slice(0, 10);

      const antes = Number(sqlite(bd, 'SELECT COUNT(*) FROM Cierres_Turno'));
      await llamar('GuardarCuadreDetallado', fecha, 40,
        [{ metodo: 'Efectivo USD', banco: 'N/A', referencia: 'N/A', cliente: 'Rosa', monto: 10, moneda: 'USD' }],
        10, 10, 10, 0, 10, 0, 0, 0);
      const id = sqlite(bd, "SELECT id FROM Cierres_Turno WHERE id LIKE 'cierre-%' ORDER BY created_at DESC LIMIT 1");
      assert.match(id, /^cierre-\d+$/);
      const enCola = () => sqlite(bd, `SELECT COUNT(*) FROM Sync_Outbox WHERE id = '${id}'`) === '1';
      const propio = async () => (await llamar('ObtenerHistorialCierresTurno')).find((h) => h.id === id);

      // Read before the row is looked at: a row still there was there for the read.
      const esperando = await propio();
      if (enCola()) assert.equal(esperando.sincronizado, false);
      else console.log('    (el cierre salió antes de leer el historial)');

      await esperar(() => !enCola(), 'la salida del cierre', 120000, 250);
      assert.equal((await propio()).sincronizado, true);

      const cierres = await leer(`cierres_caja?sede_id=eq.${SEDE_PRINCIPAL}&fecha_cierre=eq.${fecha}&select=id,turno,real_efectivo_usd`);
      assert.equal(cierres.length, 1, JSON.stringify(cierres));
      const [cierre] = cierres;
      assert.equal(cierre.real_efectivo_usd, 10);
      assert.deepEqual(await leer(`cierres_transacciones?cierre_id=eq.${cierre.id}&select=metodo,monto,moneda`),
        [{ metodo: 'Efectivo USD', monto: 10, moneda: 'USD' }]);
      assert.deepEqual(await leer(`ventas_facturas?id=eq.${factura.id}&select=cierre_id`), [{ cierre_id: cierre.id }]);

      // The refresh brings the cloud's copy of this closing (and whatever the
      // setup's pull had not brought yet); a second one brings nothing.
      const traidos = await llamar('SincronizarCierresTurnoNube');
      // Its own under "cierre-…", its cloud copy and the seed's two closings of another till.
      assert.equal(Number(sqlite(bd, 'SELECT COUNT(*) FROM Cierres_Turno')), 4);
      assert.equal(traidos, 4 - 1 - antes);
      assert.equal(await llamar('SincronizarCierresTurnoNube'), 0);
      // The history lists the count once, as saved here, not again as its copy.
      const historial = await llamar('ObtenerHistorialCierresTurno');
      const ids = JSON.stringify(historial.map((h) => h.id));
      assert.ok(!historial.some((h) => h.id === cierre.id), `la copia de la nube listada: ${ids}`);
      const listado = historial.filter((h) => h.id === id);
      assert.equal(listado.length, 1, ids);
      assert.equal(listado[0].sincronizado, true);
      assert.equal(listado[0].total_fisico, 10);
      for (const otraCaja of ['c4a1e7d2-5b3f-4c8e-9a1d-7e2f4b6c8d01', 'c4a1e7d2-5b3f-4c8e-9a1d-7e2f4b6c8d02'])
        assert.ok(historial.some((h) => h.id === otraCaja), otraCaja);
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      nube.cerrar();
    }
  });
}
