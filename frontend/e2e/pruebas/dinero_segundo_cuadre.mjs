// The demo road's second count of the day, with two tills of the main branch
// counting together on one stand-in: once the first till saves its count,
// its next count expects only what came in after it, from this till and from
// the cloud alike, and starts without the rows of the first, though the
// other till still shows them and sends them again; a row typed after the
// count does come in.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, sqlite } from '../terminal.mjs';
import { iniciarNube, sesionDemo, ventaDeOtraCaja } from '../nube.mjs';
import { abrirCajaEnlazada, abrirCierre, abrirPantalla, venderPorPuente } from '../caja_enlazada.mjs';
import { conCifras, conReferencia, contar, guardarCuadre, instanteGuardado, referencias } from '../arqueo.mjs';
import { DEMO, nubeDelDia } from '../demo.mjs';
import { omitir } from '../omitir.mjs';

const ESPERA = { timeout: 15000 };
const METODOS = ['Efectivo USD', 'Pago Móvil', 'Zelle', 'Punto de Venta', 'Efectivo Bs'];

export default function ({ prueba }) {
  prueba('el segundo cuadre del día espera sólo lo que entró tras el primero y empieza sin sus filas, con otra caja abierta', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const arranque = Date.now();
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const sede = DEMO.sedes[0].id;
    const empresa = DEMO.empresas[0].id;
    const token = (await sesionDemo(nube)).access_token;
    const cajas = [];
    try {
      const a = await abrirCajaEnlazada({ nube, token, sede, empresa });
      cajas.push(a);
      const b = await abrirCajaEnlazada({ nube, token, sede, empresa });
      cajas.push(b);

      // The first shift: a sale at A, rows typed at both tills.
      await venderPorPuente(a.pagina, sede, [{ tipo_pago: 'Efectivo USD', monto: 40 }]);
      for (const c of [a, b]) await abrirCierre(c.pagina);
      for (const c of [a, b]) await c.pagina.getByText('2 en línea (Colaborativo)').waitFor(ESPERA);
      await contar(a.pagina, 'Zelle', 15, 'A-1');
      await contar(b.pagina, 'PayPal', 7, 'B-1');
      await conReferencia(b.pagina, 'Zelle', 'A-1');
      await conReferencia(a.pagina, 'PayPal', 'B-1');
      await guardarCuadre(a.pagina);
      const creado = sqlite(a.bd, "SELECT created_at FROM Cierres_Turno WHERE id LIKE 'cierre-%' ORDER BY created_at DESC LIMIT 1");
      assert.match(creado, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
      const primero = instanteGuardado(creado);

      // After it: two sales at A and one of another till straight into the cloud.
      await venderPorPuente(a.pagina, sede, [{ tipo_pago: 'Efectivo USD', monto: 7 }]);
      await venderPorPuente(a.pagina, sede, [{ tipo_pago: 'Pago Móvil', monto: 3 }]);
      await ventaDeOtraCaja(nube, token, { empresa, sede, documento: 'F-E2E-2', pagos: [{ tipo_pago: 'Zelle', monto: 12.5 }] });

      // The seed's sales of the day stamped after the first count (its hours
      // may still lie ahead) count in the second; the rest were counted.
      const { porMetodo } = nubeDelDia(DEMO, sede, arranque, primero + 1000);
      const local = { 'Efectivo USD': 7, 'Pago Móvil': 3 };
      const nubeTras = { ...porMetodo, Zelle: (porMetodo.Zelle ?? 0) + 12.5 };
      const esperado = Object.fromEntries(METODOS.map((m) => [m, Math.max(local[m] ?? 0, nubeTras[m] ?? 0)]));
      const ventas = Object.values(esperado).reduce((s, v) => s + v, 0);

      // A's new count: what came in since, and none of the first count's rows.
      await a.pagina.getByRole('tab', { name: 'Arqueo Actual' }).click();
      await conCifras(a.pagina, { esperado, neto: ventas, fisico: 0 });
      for (const m of ['Zelle', 'PayPal']) {
        const refs = await referencias(a.pagina, m);
        assert.ok(!refs.includes('A-1') && !refs.includes('B-1'), `${m}: ${refs.join(', ')}`);
      }
      await a.pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-segundo-cuadre.png') });

      // B still shows the first count's rows and sends them with a new one:
      // only the new one joins A's count.
      assert.ok((await referencias(b.pagina, 'PayPal')).includes('B-1'));
      await contar(b.pagina, 'PayPal', 2, 'B-2');
      await conReferencia(a.pagina, 'PayPal', 'B-2');
      await conCifras(a.pagina, { esperado, neto: ventas, fisico: 2 });
      assert.deepEqual(await referencias(a.pagina, 'PayPal'), ['B-2']);
      assert.ok(!(await referencias(a.pagina, 'Zelle')).includes('A-1'));

      // A's count opened afresh reads the branch's draft, which B wrote with all
      // three rows: still only the new one.
      await abrirPantalla(a.pagina, 'Historial de Ventas');
      await abrirCierre(a.pagina);
      await conReferencia(a.pagina, 'PayPal', 'B-2');
      await conCifras(a.pagina, { esperado, neto: ventas, fisico: 2 });
      assert.deepEqual(await referencias(a.pagina, 'PayPal'), ['B-2']);
      assert.ok(!(await referencias(a.pagina, 'Zelle')).includes('A-1'));
    } finally {
      for (const c of cajas) await c.cerrar();
      nube.cerrar();
    }
  });
}
