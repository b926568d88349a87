// The back end stopped with the page open, as in the window: fixed port, the
// secret handed to the page at each load. The page says it lost the terminal,
// fails with the connection's text instead of inventing answers, survives a
// reload, and takes up the terminal started again.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, ejecutable, iniciarTerminal, puertoLibre, sqlite } from '../terminal.mjs';

const LINEA = 'Sin conexión con el terminal. Reintentando…';
const GERENTE = { id: 'e2e-gerente', nombre: 'Gerente E2E', rol: 'GERENTE', pin: '2468' };


// What the window injects at the start of every load; the last one given wins.
const entregarSecreto = (contexto, secreto) =>
  contexto.addInitScript(`window.__TARVO_PUENTE__ = Object.freeze({ secreto: '${secreto}' });`);

export default function ({ prueba }) {
  prueba('con el terminal detenido la página lo dice, falla con su texto, aguanta una recarga y lo retoma al volver', async () => {
    const puerto = await puertoLibre();
    let terminal = await iniciarTerminal({ puerto });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina, contexto } = nav;
      await entregarSecreto(contexto, terminal.secreto);
      await pagina.goto(`${terminal.origen}/`);
      await pagina.waitForFunction(() => window.tarvo?.App?.UpdateConfig, null, { timeout: 10000 });
      await pagina.evaluate(() => window.tarvo.App.UpdateConfig(0, '', 'token-e2e', 'sede-e2e'));
      const bd = buscarBaseDatos(terminal.conf);
      sqlite(bd, `INSERT OR REPLACE INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('${GERENTE.id}', '${GERENTE.nombre}', '${GERENTE.pin}', '${GERENTE.rol}')`);
      // The page's kept copy is in place before the terminal goes away.
      await pagina.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await pagina.reload();
      await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click({ timeout: 10000 });
      await pagina.getByPlaceholder('****').fill(GERENTE.pin);
      await pagina.getByPlaceholder('****').press('Enter');
      await pagina.getByRole('button', { name: 'Menú Principal' }).waitFor({ timeout: 10000 });
      const linea = pagina.getByText(LINEA, { exact: true });
      assert.equal(await linea.count(), 0);

      await terminal.detener();
      await linea.waitFor({ timeout: 2000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-marco-sin-conexion.png') });

      // Sync: no success notice.
      await pagina.getByTitle('Sincronizar métodos de pago, catálogo y configuración desde Tarvo Web').click();
      const aviso = pagina.getByRole('alert').filter({ hasText: 'Fallo de conexión con el terminal' });
      await aviso.waitFor({ timeout: 5000 });
      assert.equal(await pagina.locator('.bg-emerald-600').count(), 0, 'un aviso verde de una llamada fallida');

      // A right manager PIN gets the connection's text, not "wrong PIN".
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('button', { name: 'Configuraciones' }).click();
      await pagina.getByLabel('PIN de gerente').fill(GERENTE.pin);
      await pagina.getByRole('button', { name: 'Confirmar' }).click();
      const aprobacion = pagina.getByRole('dialog').filter({ has: pagina.getByLabel('PIN de gerente') });
      await aprobacion.getByRole('alert').filter({ hasText: 'Fallo de conexión con el terminal' }).waitFor({ timeout: 5000 });
      assert.doesNotMatch(await aprobacion.textContent(), /no es correcto/);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-marco-sin-conexion-pin.png') });
      await aprobacion.getByRole('button', { name: 'Cancelar' }).click();

      // A reload shows the page, still waiting, never the browser's error page.
      await pagina.reload();
      assert.equal(await pagina.title(), 'tarvo-pos');
      await linea.waitFor({ timeout: 5000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-marco-sin-conexion-recarga.png') });
      // Every file of the built page still answers, from the copy: the chunks
      // the lock screen does not load too (the main screen's, the cloud library's).
      const archivos = readdirSync(path.join(path.dirname(ejecutable()), '..', 'pagina', 'assets')).map((f) => `/assets/${f}`);
      assert.ok(archivos.some((a) => a.includes('PantallaPrincipal')), 'sin el trozo de la pantalla principal');
      const faltan = await pagina.evaluate((rutas) => Promise.all(rutas.map((r) => fetch(r).then((x) => (x.ok ? null : r), () => r))), archivos);
      assert.deepEqual(faltan.filter(Boolean), []);

      // Started again on the same port with a new secret: the page reloads
      // itself with it, and the line goes.
      terminal = await iniciarTerminal({ puerto, conf: terminal.conf });
      await entregarSecreto(contexto, terminal.secreto);
      await linea.waitFor({ state: 'detached', timeout: 10000 });
      await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).waitFor({ timeout: 10000 });
      // The lock screen may paint before the bridge is back in the page.
      await pagina.waitForFunction(() => typeof window.tarvo?.App?.GetConfig === 'function', null, { timeout: 10000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-marco-conexion-vuelta.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
