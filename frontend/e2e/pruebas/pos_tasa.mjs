// The exchange rate on the real terminal with the cloud stand-in as its only
// source: the header shows the cloud's rate after linking, the rate tab of
// the administration saves the local points, and a refresh through the
// bridge moves the header by the event.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, iniciarTerminal } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { abrirMarco, aprobarComoGerente, sembrarGerente } from './admin.mjs';
import { tapadosPorAvisos } from '../tapados.mjs';
import { omitir } from '../omitir.mjs';
import { quieta } from '../quieta.mjs';

const SEMILLA = path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json');
// The field's value once the screen has settled on it.
async function valorDe(campo, esperado) {
  for (let i = 0; i < 50 && Number(await campo.inputValue()) !== esperado; i++) await new Promise((r) => setTimeout(r, 100));
  return Number(await campo.inputValue());
}
const bs = (n) => `Bs ${n.toLocaleString('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;

export default function ({ prueba }) {
  prueba('la tasa de la nube llega a la cabecera, los puntos se guardan y el evento la mueve', async () => {
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const fila = JSON.parse(readFileSync(SEMILLA, 'utf8')).tablas.tasa_cambiaria[0];
    const terminal = await iniciarTerminal({
      entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY, TASA_FUENTE_A_URL: '', TASA_FUENTE_C_URL: '' },
    });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await abrirMarco(pagina, terminal);
      const insignia = pagina.getByTitle(/^Tasa oficial de cambio en POS: /);
      await insignia.getByText(bs(fila.tasa_bcv)).waitFor({ timeout: 10000 });

      assert.ok(sembrarGerente(terminal), 'sin tabla de usuarios donde sembrar un gerente');
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Configuraciones' }).click();
      assert.ok(await aprobarComoGerente(pagina), 'sin diálogo de PIN de gerente');
      const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
      await ventana.getByRole('button', { name: 'Tasa de Cambio' }).click();
      const oficial = ventana.getByLabel('Tasa BCV (Desde la nube)');
      assert.equal(await valorDe(oficial, fila.tasa_bcv), fila.tasa_bcv);

      await ventana.getByLabel('Puntos de Ajuste Local (Sumar)').fill('1,5');
      await ventana.getByText(bs(fila.tasa_bcv + 1.5)).waitFor();
      await ventana.getByRole('button', { name: 'Guardar Tasa' }).click();
      await pagina.getByRole('status').filter({ hasText: 'Configuración guardada.' }).waitFor();
      await insignia.getByText(bs(fila.tasa_bcv + 1.5)).waitFor({ timeout: 10000 });
      const puntos = await pagina.evaluate(() => window.tarvo.App.GetConfig().then((c) => c.puntos_ajuste));
      assert.equal(puntos, 1.5);
      await quieta(pagina);
      // The notice leaves the window's close button (top right) and every
      // other control free.
      assert.deepEqual((await tapadosPorAvisos(pagina)).tapados, [], 'el aviso tapa controles');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-tasa.png') });

      // A new official rate in the cloud reaches the page by the event alone.
      const cambio = await fetch(`${nube.SUPABASE_URL}/rest/v1/tasa_cambiaria?id=eq.${fila.id}`, {
        method: 'PATCH',
        headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${nube.SUPABASE_KEY}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ tasa_bcv: 54.1 }),
      });
      assert.ok(cambio.ok, `la nube no aceptó el cambio (${cambio.status})`);
      await pagina.evaluate(() => window.tarvo.App.SincronizarTasaBCV());
      await insignia.getByText(bs(54.1 + 1.5)).waitFor({ timeout: 10000 });
      assert.equal(await valorDe(oficial, 54.1), 54.1);

      await ventana.getByRole('button', { name: 'Cerrar' }).click();
      await ventana.waitFor({ state: 'detached' });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-tasa-cabecera.png') });
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
