// The date-range picker in a real browser: built by Vite on its own page,
// opened, used, and photographed open.
import assert from 'node:assert/strict';
import path from 'node:path';
import { servirPaginaPrueba } from '../paginas.mjs';
import { ARTEFACTOS, abrirNavegador } from '../terminal.mjs';


const servirPagina = () => servirPaginaPrueba('selector-periodo');

export default function ({ prueba }) {
  prueba('el selector de período se abre, elige un preset y entrega el rango', async () => {
    const pagina = await servirPagina();
    const nav = await abrirNavegador();
    try {
      const p = nav.pagina;
      await p.goto(pagina.url);
      await p.getByRole('button', { name: '3/12/2026 - 10/12/2026' }).click();
      const dialogo = p.getByRole('dialog', { name: 'Período' });
      await dialogo.waitFor();
      assert.equal(await dialogo.getByRole('region', { name: 'Inicio' }).getByText('Diciembre 2026').count(), 1);
      assert.equal(await dialogo.getByRole('region', { name: 'Fin' }).getByRole('button', { name: /^\d+ de \p{L}+ de \d{4}$/u }).count(), 42);
      assert.equal(await p.evaluate(() => document.body.style.overflow), 'hidden');
      await p.screenshot({ path: path.join(ARTEFACTOS, 'e2e-selector-periodo.png') });

      await dialogo.getByRole('button', { name: 'Hoy' }).click();
      await dialogo.getByRole('button', { name: 'Ok' }).click();
      await dialogo.waitFor({ state: 'detached' });
      const hoy = await p.evaluate(() => {
        const d = new Date();
        return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
      });
      assert.equal(await p.getByTestId('rango').textContent(), `${hoy}|${hoy}`);

      await p.getByRole('button', { name: 'Limpiar rango' }).click();
      assert.equal(await p.getByTestId('rango').textContent(), '|');
      await p.getByRole('button', { name: 'Seleccionar período' }).waitFor();
    } finally {
      await nav.cerrar();
      await pagina.cerrar();
    }
  });
}
