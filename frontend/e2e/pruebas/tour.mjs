// The guided tour in the real page: the invitation of the sale counter, the
// step card, F1 and Esc, and the stored flag surviving a reload.
import assert from 'node:assert/strict';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal } from '../terminal.mjs';
import { abrirMarco } from './admin.mjs';
import { quieta } from '../quieta.mjs';

export default function ({ prueba }) {
  prueba('la guía invita la primera vez, recorre sus pasos y no vuelve a invitar', async () => {
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await abrirMarco(pagina, terminal);
      const invitacion = pagina.getByRole('complementary', { name: '¿Primera vez en Punto de Venta?' });
      await invitacion.waitFor({ timeout: 5000 });
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-guia-invitacion.png') });

      await invitacion.getByRole('button', { name: 'Ver guía rápida' }).click();
      const tarjeta = pagina.getByRole('dialog', { name: 'Guía interactiva' });
      await tarjeta.getByText('Punto de Venta • 1 de 3').waitFor();
      await tarjeta.getByRole('button', { name: 'Siguiente' }).click();
      await tarjeta.getByText('Punto de Venta • 2 de 3').waitFor();
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-guia-tarjeta.png') });

      // The card stays inside the window whether or not it found its target.
      const caja = await tarjeta.boundingBox();
      const { width, height } = pagina.viewportSize();
      assert.ok(caja.x >= 0 && caja.y >= 0 && caja.x + caja.width <= width && caja.y + caja.height <= height, JSON.stringify(caja));

      await pagina.keyboard.press('F1');
      await tarjeta.getByText('Punto de Venta • 1 de 3').waitFor();
      await pagina.keyboard.press('Escape');
      await tarjeta.waitFor({ state: 'detached' });
      assert.equal(await pagina.evaluate(() => localStorage.getItem('tarvo_pos_tour_seen_catalogo')), 'true');

      // A reload may ask for the cashier again.
      await abrirMarco(pagina, terminal);
      assert.equal(await invitacion.count(), 0);

      // Another area still invites; its step selectors that the browser
      // rejects are skipped without breaking the tour.
      const errores = [];
      pagina.on('pageerror', (e) => errores.push(e.message));
      await pagina.getByRole('navigation', { name: 'Vistas' }).getByRole('button', { name: 'Mesas' }).click();
      await pagina.getByRole('complementary', { name: '¿Primera vez en Salón y Mesas?' }).waitFor();
      await pagina.getByRole('button', { name: 'Guía', exact: true }).click();
      await tarjeta.getByText('Salón y Mesas • 1 de 2').waitFor();
      await tarjeta.getByRole('button', { name: 'Siguiente' }).click();
      await tarjeta.getByText('Salón y Mesas • 2 de 2').waitFor();
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-guia-mesas.png') });
      // The first selector that lays out is ringed 4 px outside its box (never
      // nearer than 2 px to the edges) and the card sits 12 px below it.
      const medidas = await pagina.evaluate(() => {
        const caja = (el) => el.getBoundingClientRect().toJSON();
        return {
          objetivo: caja(document.querySelector('button:has(svg)')),
          anillo: caja(document.querySelector('[data-testid="anillo-guia"]')),
          tarjeta: caja(document.querySelector('[role="dialog"][aria-label="Guía interactiva"]')),
        };
      });
      assert.equal(medidas.anillo.left, Math.max(2, medidas.objetivo.left - 4));
      assert.equal(medidas.anillo.top, Math.max(2, medidas.objetivo.top - 4));
      assert.equal(medidas.anillo.right, medidas.objetivo.right + 4);
      assert.equal(medidas.anillo.bottom, medidas.objetivo.bottom + 4);
      assert.equal(medidas.tarjeta.top, medidas.objetivo.bottom + 12);
      await tarjeta.getByRole('button', { name: 'Entendido' }).click();
      await tarjeta.waitFor({ state: 'detached' });
      assert.deepEqual(errores, []);
      assert.equal(await pagina.evaluate(() => localStorage.getItem('tarvo_pos_tour_seen_mesas')), 'true');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
