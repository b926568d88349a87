// The demo road's reprinted Z: a day of cash, Pago Móvil and a part-paid
// credit sale closed with "Cierre Z" in both currencies, then reprinted from
// "Historial de Informes": the reprint is the original, byte for byte on a
// raw printer and text for text on a drawn one (its time is the cut's, and
// it shows no physical count that nobody made).
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, entrarConPin, sqlite } from '../terminal.mjs';
import { iniciarNube, sesionDemo } from '../nube.mjs';
import { abrirCajaEnlazada, abrirPantalla, venderPorPuente } from '../caja_enlazada.mjs';
import { crudos } from '../captura.mjs';
import { DEMO } from '../demo.mjs';
import { documentosCapturados, esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const PIN = '1357';

// Z number `numero` in both currencies, confirmed, up to what the cashier
// sees next: the lock screen of a reloaded page (then signed in again), or
// the screen's next period.
async function cierreZ(pagina, numero, impresos) {
  await abrirPantalla(pagina, 'Finalizar Día');
  await pagina.getByRole('tab', { name: 'Cerrar Registro' }).click();
  await pagina.getByRole('button', { name: /Cierre Z/ }).click();
  const dialogo = pagina.getByRole('dialog', { name: 'Confirmar Cierre Z' });
  await dialogo.getByRole('radio', { name: /Ambas Monedas/ }).click();
  const antes = impresos().length;
  await pagina.evaluate(() => { window.__antesDelZ = true; });
  await dialogo.getByRole('button', { name: 'Confirmar Cierre Z' }).click();
  // A Z asks a manager's approval, as a void does: the demo's manager types it.
  const aprobacion = pagina.getByPlaceholder('••••');
  const ticket = await esperar(async () => {
    if (await aprobacion.isVisible().catch(() => false)) {
      await aprobacion.fill(PIN);
      await aprobacion.press('Enter');
      await aprobacion.waitFor({ state: 'detached', timeout: 10000 });
    }
    return impresos().length > antes && impresos().at(-1);
  }, 'el ticket del Z');
  const bloqueo = pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' });
  const menu = pagina.getByRole('button', { name: 'Menú Principal' });
  const recargada = () => pagina.evaluate(() => !window.__antesDelZ).catch(() => false);
  await esperar(async () => ((await recargada())
    ? (await bloqueo.isVisible()) || (await menu.isVisible())
    : pagina.getByText(`#${numero + 1}`).first().isVisible()), 'la pantalla tras el Z');
  if (await bloqueo.isVisible()) await entrarConPin(pagina, PIN);
  return ticket;
}

// "Reimprimir" on the newest report of "Historial de Informes".
async function reimprimir(pagina, numero, impresos) {
  const antes = impresos().length;
  await abrirPantalla(pagina, 'Finalizar Día');
  await pagina.getByRole('tab', { name: 'Historial de Informes' }).click();
  const informe = pagina.getByRole('list', { name: 'Reportes Z' }).getByRole('listitem').filter({ hasText: `Informe Z #${numero}` });
  await informe.getByRole('button', { name: 'Reimprimir' }).click();
  return esperar(() => impresos().length > antes && impresos().at(-1), 'el ticket reimpreso');
}

export default function ({ prueba }) {
  prueba('un Z reimpreso desde el historial es igual al original, en papel crudo y dibujado', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
    const sede = DEMO.sedes[0].id;
    let caja;
    try {
      const token = (await sesionDemo(nube)).access_token;
      caja = await abrirCajaEnlazada({
        nube, token, sede, empresa: DEMO.empresas[0].id,
        entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'caja' },
      });
      const { pagina, bd } = caja;
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_cierres', 'true'));
      sqlite(bd, "UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
        + "copias_recibo = 1, recibo_moneda = 'ambos' WHERE id = 1");
      const dia = async () => {
        await venderPorPuente(pagina, sede, [{ tipo_pago: 'Efectivo USD', monto: 10 }]);
        await venderPorPuente(pagina, sede, [{ tipo_pago: 'Pago Móvil', monto: 6.5 }]);
        await venderPorPuente(pagina, sede, [{ tipo_pago: 'Zelle', monto: 5 }], { credito: 7, cliente: 'Cliente Fiado' });
      };

      // On the raw printer: the reprint is the original's bytes.
      const crudosDe = () => crudos(captura);
      await dia();
      const z1 = await cierreZ(pagina, 1, crudosDe);
      assert.ok(z1.includes('===  REPORTE Z  ==='), z1);
      const r1 = await reimprimir(pagina, 1, crudosDe);
      assert.equal(r1, z1);
      // The screen's Z takes no physical count: none on either paper.
      assert.ok(!z1.includes('CONTEO FISICO'), z1);

      // On a drawn printer: the reprint draws the original's texts.
      sqlite(bd, "UPDATE Configuracion_Local SET tipo_impresora_recibo = 'gdi' WHERE id = 1");
      const dibujados = () => documentosCapturados(captura).map((d) => d.texto);
      await dia();
      const z2 = await cierreZ(pagina, 2, dibujados);
      assert.match(z2, /REPORTE Z/);
      const r2 = await reimprimir(pagina, 2, dibujados);
      assert.equal(r2, z2);
      assert.ok(!/CONTEO F[IÍ]SICO/.test(z2), z2);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-reimpresion-z.png') });
    } finally {
      await caja?.cerrar();
      nube.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
