// The printer section of the administration window on the real executable,
// against the tests' own print scheduler: choosing printers, shaping the
// ticket, keeping it through a reload, test pages reaching the printer, and
// a removed queue staying selectable.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { avisosDe, esperarAvisos } from '../avisos.mjs';
import { iniciarProgramadorCups } from '../cups.mjs';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal } from '../terminal.mjs';
import { abrirMarco, aprobarComoGerente, sembrarGerente } from './admin.mjs';
import { quieta } from '../quieta.mjs';

const ejecutar = promisify(execFile);

// Until the printer has a job past `antes`, within a bound.
export async function esperarTrabajo(impresora, antes, ms = 20000) {
  const limite = Date.now() + ms;
  while (impresora.trabajos.length <= antes) {
    if (Date.now() > limite) throw new Error('la impresora no recibió ningún trabajo');
    await new Promise((r) => setTimeout(r, 50));
  }
  return impresora.trabajos[antes];
}

export async function abrirImpresoras(pagina, terminal) {
  await abrirMarco(pagina, terminal);
  assert.ok(sembrarGerente(terminal), 'sin tabla de usuarios donde sembrar un gerente');
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Configuraciones' }).click();
  assert.ok(await aprobarComoGerente(pagina), 'sin diálogo de PIN de gerente');
  const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
  await ventana.waitFor({ timeout: 5000 });
  assert.equal(await ventana.getByRole('button', { name: 'Impresoras' }).getAttribute('aria-current'), 'page');
  await ventana.getByRole('heading', { name: 'Opciones de impresión' }).waitFor();
  // The tour's invitation would cover the screenshots.
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  try { await invitacion.waitFor({ timeout: 2000 }); await invitacion.click(); } catch { /* not shown */ }
}

export const toast = (pagina, texto) => pagina.locator('[aria-live] p').filter({ hasText: texto }).first().waitFor({ timeout: 20000 });

// Clicks after closing the toasts still up, and waits for the notices the
// click brings, in order: the one awaited is new.
export async function pulsarConAviso(pagina, boton, ...textos) {
  for (const cerrar of await pagina.getByRole('button', { name: 'Cerrar aviso' }).all()) await cerrar.click().catch(() => {});
  const registro = await avisosDe(pagina);
  const desde = registro.textos.length;
  await boton.click();
  await esperarAvisos(registro, textos, desde);
}

export default function ({ prueba }) {
  prueba('la sección "Impresoras" elige colas, da formato al ticket, lo conserva y prueba las impresoras', async () => {
    const cups = await iniciarProgramadorCups();
    const entorno = { ...process.env, CUPS_SERVER: cups.socket };
    let terminal;
    let nav;
    try {
      const caja = await cups.agregarCola('Caja-80mm');
      await cups.agregarCola('Cocina');
      // A queue whose device port is closed.
      await (await cups.agregarCola('Sin-Papel')).cerrar();
      terminal = await iniciarTerminal({ entorno: { CUPS_SERVER: cups.socket } });
      nav = await abrirNavegador();
      const p = nav.pagina;
      await abrirImpresoras(p, terminal);

      // 1. The queues are offered.
      const recibos = p.getByLabel('Impresora de recibos');
      await p.getByRole('option', { name: 'Cocina' }).first().waitFor({ state: 'attached' });
      assert.deepEqual(await recibos.locator('option').allTextContents(), ['(Ninguna)', 'Caja-80mm', 'Cocina', 'Sin-Papel']);
      await recibos.selectOption('Caja-80mm');
      await quieta(p);
      await p.screenshot({ path: path.join(ARTEFACTOS, 'e2e-impresoras-sistema.png') });

      // 2. The receipt format: raw ESC/POS, 58 mm, a header, dollars only.
      await p.getByRole('button', { name: 'Formato de ticket' }).click();
      await p.getByRole('heading', { name: 'Ajustes de Formato (Ticket de Venta)' }).waitFor();
      await p.getByLabel('Tipo de impresora').selectOption('ESC/POS (Red/Serial)');
      await p.getByLabel('Tamaño del papel').selectOption('58 mm');
      await p.getByLabel('Cabecera').fill('Bienvenidos a Ñandú');
      await p.getByLabel('Moneda del recibo').selectOption('usd');
      const hoja = p.getByTestId('hoja-vista-previa');
      await hoja.getByText('Bienvenidos a Ñandú').waitFor();
      assert.equal(await hoja.getByText('TOTAL BS:').count(), 0);
      assert.equal(await hoja.evaluate((h) => h.style.width), '180px');
      await p.screenshot({ path: path.join(ARTEFACTOS, 'e2e-impresoras-formato-ticket.png') });
      await pulsarConAviso(p, p.getByRole('button', { name: 'Guardar formato' }), 'Configuración de impresora guardada');

      // 3. Kept through a reload, and the bridge reads the same.
      const ajustes = await p.evaluate(() => window.tarvo.App.GetPrinterConfig());
      assert.equal(ajustes.impresora_recibo, 'Caja-80mm');
      assert.equal(ajustes.tipo_impresora_recibo, 'escpos');
      assert.equal(ajustes.papel_recibo, '58mm');
      assert.equal(ajustes.cabecera_recibo, 'Bienvenidos a Ñandú');
      assert.equal(ajustes.recibo_moneda, 'usd');
      await abrirImpresoras(p, terminal);
      assert.equal(await recibos.inputValue(), 'Caja-80mm');
      await p.getByRole('button', { name: 'Formato de ticket' }).click();
      assert.equal(await p.getByLabel('Tipo de impresora').inputValue(), 'ESC/POS (Red/Serial)');
      assert.equal(await p.getByLabel('Tamaño del papel').inputValue(), '58 mm');
      assert.equal(await p.getByLabel('Cabecera').inputValue(), 'Bienvenidos a Ñandú');
      assert.equal(await p.getByLabel('Moneda del recibo').inputValue(), 'usd');

      const conPrueba = await p.evaluate(() => typeof window.tarvo.App.TestImpresora === 'function');
      if (conPrueba) {
        // 4. The ESC/POS test page reaches the printer.
        const prueba = p.getByTitle('Imprimir página de prueba');
        let antes = caja.trabajos.length;
        await pulsarConAviso(p, prueba, 'Enviando página de prueba...', 'Página de prueba enviada a "Caja-80mm"');
        const escpos = await esperarTrabajo(caja, antes);
        assert.deepEqual([...escpos.subarray(0, 2)], [0x1b, 0x40], 'la página de prueba no empieza con ESC @');

        // 5. A driver printer gets a drawn page.
        await p.getByLabel('Tipo de impresora').selectOption('Impresora de Windows');
        await pulsarConAviso(p, p.getByRole('button', { name: 'Guardar formato' }), 'Configuración de impresora guardada');
        antes = caja.trabajos.length;
        await pulsarConAviso(p, prueba, 'Página de prueba enviada a "Caja-80mm"');
        const dibujada = await esperarTrabajo(caja, antes);
        assert.equal(dibujada.subarray(0, 5).toString('latin1'), '%PDF-');

        // 6. A queue whose device does not answer: the sender's error (raw,
        // so that no drawn page is tried first).
        await p.getByRole('button', { name: 'Volver' }).click();
        await recibos.selectOption('Sin-Papel');
        await p.getByRole('button', { name: 'Formato de ticket' }).click();
        await p.getByLabel('Tipo de impresora').selectOption('ESC/POS (Red/Serial)');
        await pulsarConAviso(p, p.getByRole('button', { name: 'Guardar formato' }), 'Configuración de impresora guardada');
        await prueba.click();
        const error = p.getByRole('alert').filter({ hasText: /^Error: / });
        await error.waitFor({ timeout: 30000 });
        assert.match(await error.textContent(), /^Error: .*Sin-Papel/);
        await p.getByRole('button', { name: 'Volver' }).click();
        await recibos.selectOption('Caja-80mm');
      } else {
        assert.fail('el terminal no ofrece TestImpresora: sin páginas de prueba');
      }

      // 7. The kitchen format shows the kitchen sample.
      await p.getByLabel('Impresora de comandas').selectOption('Cocina');
      await p.getByRole('button', { name: 'Formato de comanda' }).click();
      await p.getByRole('heading', { name: /^Ajustes de Formato \(Comandas: / }).waitFor();
      await hoja.getByText('-- FIN DE COMANDA --').waitFor();
      await hoja.getByText(/^=== ORDEN: .+ ===$/).waitFor();
      await p.screenshot({ path: path.join(ARTEFACTOS, 'e2e-impresoras-formato-comanda.png') });
      await pulsarConAviso(p, p.getByRole('button', { name: 'Guardar formato' }), 'Configuración de impresora guardada');

      // 8. A stored queue that was removed stays under its own name.
      await ejecutar('/usr/sbin/lpadmin', ['-x', 'Cocina'], { env: entorno });
      assert.deepEqual(await p.evaluate(() => window.tarvo.App.ObtenerImpresoras()), ['Caja-80mm', 'Sin-Papel']);
      await abrirImpresoras(p, terminal);
      const cocina = p.getByLabel('Impresora de comandas');
      await p.waitForFunction(() => document.querySelector('select[aria-label="Impresora de comandas"]')?.value === 'Cocina');
      assert.deepEqual(await cocina.locator('option').allTextContents(), ['(Ninguna)', 'Cocina', 'Caja-80mm', 'Sin-Papel']);
    } finally {
      await nav?.cerrar();
      await terminal?.cerrar();
      await cups.cerrar();
    }
  });
}
