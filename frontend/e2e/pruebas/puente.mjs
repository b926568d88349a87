// The real executable serves the page; calls resolve or reject with their
// text; events reach the page; a request without the secret is refused.
import assert from 'node:assert/strict';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal } from '../terminal.mjs';

export default function ({ prueba }) {
  prueba('la página llega, llama al terminal y recibe sus eventos', async () => {
    const terminal = await iniciarTerminal({ entorno: { TARVO_OPERACIONES_PRUEBA: '1' } });
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      // The page's event streams, kept so the road can wait for one to open.
      await nav.contexto.addInitScript(() => {
        const Original = window.EventSource;
        window.__flujos = [];
        window.EventSource = class extends Original {
          constructor(...args) { super(...args); window.__flujos.push(this); }
        };
      });
      await pagina.goto(terminal.url);
      assert.equal(await pagina.title(), 'tarvo-pos');
      await pagina.waitForFunction(() => window.tarvo?.App, null, { timeout: 10000 });
      assert.equal(await pagina.locator('#root > #App').count(), 1);
      // The secret does not stay in the address bar.
      assert.ok(!pagina.url().includes('secreto'));

      const eco = await pagina.evaluate(() => window.tarvo.App.PruebaEco({ total: 12.5, nombre: 'Café' }));
      assert.deepEqual(eco, { total: 12.5, nombre: 'Café' });

      const error = await pagina.evaluate(() =>
        window.tarvo.App.PruebaFallar('Stock insuficiente').then(() => 'resuelta', (e) => e.message));
      assert.equal(error, 'Stock insuficiente');

      await pagina.waitForFunction(() => window.__flujos.some((f) => f.readyState === EventSource.OPEN), null, { timeout: 10000 });
      const evento = await pagina.evaluate(() => new Promise((resolve) => {
        window.tarvo.eventos.on('tasa_actualizada', resolve);
        window.tarvo.App.PruebaEmitir('tasa_actualizada', 36.5);
      }));
      assert.equal(evento, 36.5);

      const sinSecreto = await pagina.evaluate(() =>
        fetch('/api/PruebaEco', { method: 'POST', body: '[1]' }).then((r) => r.status));
      assert.equal(sinSecreto, 403);

      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-puente.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
