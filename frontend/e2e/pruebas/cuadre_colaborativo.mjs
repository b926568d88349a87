// Two tills of the demo's main branch counting together: two terminals with
// their own configuration folders on one cloud stand-in, each in its own
// Chromium page on "Cierre de Caja". Rows travel live, the branch's cloud
// draft holds the union, a removal beats an earlier edit, a late page gets
// the rows on asking, a restart keeps the count (from the web data, and from
// the database once that is gone), and a malformed message changes nothing.
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, buscarBaseDatos, puertoLibre, sqlite } from '../terminal.mjs';
import { iniciarNube, sesionDemo } from '../nube.mjs';
import { abrirCajaEnlazada, abrirCierre } from '../caja_enlazada.mjs';
import { DEMO } from '../demo.mjs';
import { conReferencia, contar, fisico, numeroDe, referencias, tarjeta } from '../arqueo.mjs';
import { omitir } from '../omitir.mjs';

const ESPERA = { timeout: 15000 };

// One till, on the count.
async function abrirCaja(opciones) {
  const caja = await abrirCajaEnlazada(opciones);
  await abrirCierre(caja.pagina);
  return caja;
}

async function borradorNube(nube, token, sede) {
  const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/caja_drafts?sede_id=eq.${sede}&select=transacciones`, {
    headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${token}` },
  });
  const filas = await r.json();
  return filas[0]?.transacciones ?? [];
}
const borrarBorradorNube = (nube, token, sede) => fetch(`${nube.SUPABASE_URL}/rest/v1/caja_drafts?sede_id=eq.${sede}`, {
  method: 'DELETE', headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${token}` },
});
// A till's debounced save of the branch's cloud draft with the row `ref`,
// answered by the cloud.
const guardadaEnNube = (pagina, ref) => pagina.waitForResponse((r) => r.url().includes('/rest/v1/caja_drafts')
  && r.request().method() === 'POST' && (r.request().postData() ?? '').includes(`"referencia":"${ref}"`), ESPERA);
async function esperarNube(nube, token, sede, cumple) {
  for (let i = 0; i < 100; i++) {
    if (cumple(await borradorNube(nube, token, sede))) return;
    await new Promise((r) => setTimeout(r, 150));
  }
  assert.fail(`la fila de caja_drafts no llegó: ${JSON.stringify(await borradorNube(nube, token, sede))}`);
}

// An authorised client that is not a till: joins the private topic with the
// session and sends each message in order on one socket, left open until
// `cerrarCrudo` (closing it at once could drop what it still has to send).
const enviarCrudo = (pagina, datos) => pagina.evaluate(({ url, clave, token, tema, mensajes }) => new Promise((resolver, rechazar) => {
  const ws = new WebSocket(`${url.replace(/^http/, 'ws')}/realtime/v1/websocket?apikey=${encodeURIComponent(clave)}&vsn=2.0.0`);
  const topico = `realtime:${tema}`;
  ws.onerror = () => rechazar(new Error('el socket no abrió'));
  ws.onopen = () => ws.send(JSON.stringify(['1', '1', topico, 'phx_join', {
    config: { private: true, broadcast: { self: false }, presence: { key: '' }, postgres_changes: [] }, access_token: token,
  }]));
  ws.onmessage = (m) => {
    const [, ref, , evento, carga] = JSON.parse(m.data);
    if (evento !== 'phx_reply' || ref !== '1') return;
    if (carga.status !== 'ok') { rechazar(new Error(JSON.stringify(carga))); return; }
    mensajes.forEach((payload, i) => ws.send(JSON.stringify(['1', String(i + 2), topico, 'broadcast', { type: 'broadcast', event: 'state_update', payload }])));
    window.__socketCrudo = ws;
    resolver();
  };
}), datos);
const cerrarCrudo = (pagina) => pagina.evaluate(() => window.__socketCrudo?.close());

export default function ({ prueba }) {
  prueba('cierre de caja colaborativo: dos cajas de la sede cuentan juntas, el borrador sobrevive y lo malformado no entra', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = DEMO;
    const sede = demo.sedes[0].id;
    const empresa = demo.empresas[0].id;
    const token = (await sesionDemo(nube)).access_token;
    const cajas = [];
    try {
      const puertoA = await puertoLibre();
      let a = await abrirCaja({ nube, token, sede, empresa, puerto: puertoA });
      cajas.push(a);
      const b = await abrirCaja({ nube, token, sede, empresa });
      cajas.push(b);
      for (const c of [a, b]) await c.pagina.getByText('2 en línea (Colaborativo)').waitFor(ESPERA);

      // Each counts its own method and sees the other's.
      await contar(a.pagina, 'Zelle', 15, 'A-1');
      await contar(b.pagina, 'PayPal', 7, 'B-1');
      await conReferencia(b.pagina, 'Zelle', 'A-1');
      await conReferencia(a.pagina, 'PayPal', 'B-1');
      for (const m of ['Zelle', 'PayPal']) assert.equal(await fisico(b.pagina, m), await fisico(a.pagina, m), m);
      await b.pagina.getByText('Borrador de Físico Declarado Protegido').waitFor();
      await b.pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cuadre-colaborativo.png') });

      // Both saved: the branch's cloud draft holds the union.
      const refs = (filas) => filas.filter((f) => !f._deleted).map((f) => f.referencia);
      await esperarNube(nube, token, sede, (filas) => ['A-1', 'B-1'].every((r) => refs(filas).includes(r)));

      // B edits A's row, then A removes it: removed at both, and in the cloud.
      const n = await numeroDe(b.pagina, 'Zelle', 'A-1');
      await tarjeta(b.pagina, 'Zelle').getByLabel(`Referencia de la fila ${n}`).fill('A-1 editada');
      await b.pagina.evaluate(() => document.activeElement?.blur());
      await conReferencia(a.pagina, 'Zelle', 'A-1 editada');
      const m = await numeroDe(a.pagina, 'Zelle', 'A-1 editada');
      await tarjeta(a.pagina, 'Zelle').getByRole('button', { name: `Eliminar la fila ${m}` }).click();
      for (const c of [a, b]) await conReferencia(c.pagina, 'Zelle', 'A-1 editada', false);
      await esperarNube(nube, token, sede, (filas) => filas.some((f) => f.referencia === 'A-1 editada' && f._deleted));

      // A page that opens later, with nothing kept and the cloud row gone,
      // gets the rows by asking the others.
      const guardadas = [a, b].map((caja) => guardadaEnNube(caja.pagina, 'A-2'));
      await contar(a.pagina, 'Zelle', 4, 'A-2');
      await conReferencia(b.pagina, 'Zelle', 'A-2');
      await Promise.all(guardadas);  // both tills' debounced cloud saves are out
      await borrarBorradorNube(nube, token, sede);
      const c = await abrirCaja({ nube, token, sede, empresa });
      cajas.push(c);
      await c.pagina.getByText('3 en línea (Colaborativo)').waitFor(ESPERA);
      await conReferencia(c.pagina, 'Zelle', 'A-2');
      await conReferencia(c.pagina, 'PayPal', 'B-1');
      assert.deepEqual(await referencias(c.pagina, 'Zelle'), await referencias(a.pagina, 'Zelle'));

      // Malformed messages from an authorised client: each dropped; the
      // last, well formed, shows they all went through in order.
      const zelleAntes = await fisico(a.pagina, 'Zelle');
      const ahora = Date.now();
      const fila = (cambios) => ({ id: `m-${Math.random()}`, metodo: 'Zelle', monto: '9', moneda: 'USD', referencia: 'malo', updated_at: ahora, ...cambios });
      await enviarCrudo(c.pagina, {
        url: nube.SUPABASE_URL, clave: nube.SUPABASE_KEY, token, tema: `caja-sync-${sede}`,
        mensajes: [
          { transacciones: [fila({ id: undefined, referencia: 'malo-sin-id' })] },
          { transacciones: [fila({ monto: 9, referencia: 'malo-numerico' })] },
          { transacciones: [fila({ moneda: 'EUR', referencia: 'malo-moneda' })] },
          { transacciones: [], metodos: ['Texto'] },
          { transacciones: [fila({ metodo: 'PayPal', monto: '1', referencia: 'centinela' })] },
        ],
      });
      await conReferencia(a.pagina, 'PayPal', 'centinela');
      await cerrarCrudo(c.pagina);
      assert.equal(await fisico(a.pagina, 'Zelle'), zelleAntes);
      assert.ok(!(await referencias(a.pagina, 'Zelle')).some((r) => r.startsWith('malo')));
      assert.equal(await tarjeta(a.pagina, 'Texto').count(), 0);
      await a.pagina.getByText('3 en línea (Colaborativo)').waitFor(ESPERA);
      await a.pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cuadre-colaborativo-insignia.png') });

      // Restarts of A alone, with the cloud row gone each time.
      const zelleA = await referencias(a.pagina, 'Zelle');
      for (const otra of [c, b]) {
        await otra.nav.cerrar();
        await otra.terminal.cerrar();
        cajas.splice(cajas.indexOf(otra), 1);
      }
      const reiniciar = async ({ sinDatosWeb, sinBase }) => {
        await a.nav.cerrar();
        await a.terminal.detener();
        cajas.splice(cajas.indexOf(a), 1);
        await borrarBorradorNube(nube, token, sede);
        if (sinBase) sqlite(buscarBaseDatos(a.terminal.conf), 'DELETE FROM Cierre_Draft');
        if (sinDatosWeb) rmSync(a.datosWeb, { recursive: true, force: true });
        a = await abrirCaja({ nube, token, sede, empresa, conf: a.terminal.conf, puerto: puertoA });
        cajas.push(a);
        await conReferencia(a.pagina, 'Zelle', 'A-2');
        assert.deepEqual(await referencias(a.pagina, 'Zelle'), zelleA);
      };
      // The web data survives a restart of the program...
      await reiniciar({ sinDatosWeb: false, sinBase: true });
      await a.pagina.getByText('Borrador de Físico Declarado Protegido').waitFor();
      await a.pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cuadre-borrador.png') });
      // ...and without it the database gives the count back.
      await reiniciar({ sinDatosWeb: true, sinBase: false });
    } finally {
      for (const c of cajas) {
        await c.nav.cerrar().catch(() => {});
        await c.terminal.cerrar().catch(() => {});
      }
      nube.cerrar();
    }
  });
}
