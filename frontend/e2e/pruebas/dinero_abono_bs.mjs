// The demo road's debt payment in bolívares: Bs 100,00 paid on María
// Fernández's F-000090 from "Cuentas por Cobrar" prints a payment voucher
// with the whole document number, the 100,00 Bs received (not the rounded
// dollars times the rate) and the note with the debt before, the balance
// left and the reference, on a raw receipt printer and on a drawn one.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, sqlite } from '../terminal.mjs';
import { iniciarNube, sesionDemo } from '../nube.mjs';
import { abrirCajaEnlazada, abrirPantalla } from '../caja_enlazada.mjs';
import { esperarCrudos } from '../captura.mjs';
import { DEMO } from '../demo.mjs';
import { documentosCapturados, esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const TASA = DEMO.tasa_cambiaria[0].tasa_bcv;
const DOCUMENTO = 'F-000090';

// Bs 100,00 on the document, by Pago Móvil with a reference, up to the notice.
async function abonar(pagina, referencia) {
  const tabla = pagina.getByRole('region', { name: 'Facturas del cliente' });
  await tabla.getByRole('row').filter({ hasText: DOCUMENTO }).getByRole('button', { name: 'Cobrar' }).click();
  const dialogo = pagina.getByRole('dialog');
  await dialogo.getByRole('button', { name: 'Monto en Bs' }).click();
  await dialogo.getByLabel('Monto a Cobrar (Bs)').fill('100');
  await dialogo.getByRole('combobox', { name: 'Método de Pago Recibido' }).selectOption('Pago Móvil');
  await dialogo.getByLabel('Referencia / Nota (Opcional)').fill(referencia);
  await dialogo.getByRole('button', { name: /^Abonar \$1[.,]91$/ }).click();
  await pagina.getByRole('status').filter({ hasText: /^Abono de \$1[.,]91 USD aplicado\./ }).waitFor({ timeout: 15000 });
}

// What the voucher must say, whatever the printer: the paid bolívares as
// typed, the whole document and the balance left. A drawn page may wrap the
// line's name around its amount.
function conLoPagado(papel, { antes, resta, referencia }) {
  assert.match(papel, new RegExp(`ABONO DOC (\\S+ \\$ )?#${DOCUMENTO}`));
  assert.match(papel, /TOTAL( BS)?:\s+100,00 Bs/);
  for (const t of ['COMPROBANTE DE ABONO', `No. Orden: ${DOCUMENTO}`, '100,00 Bs',
    `Deuda Ant: $${antes} | Saldo Rest: $${resta} | Ref: ${referencia}`])
    assert.ok(papel.includes(t), `sin «${t}»:\n${papel}`);
  for (const t of ['99,99', 'RECIBO DE VENTA', 'No. Orden: F\n', 'No. Orden: F '])
    assert.ok(!papel.includes(t), `con «${t}»:\n${papel}`);
}

export default function ({ prueba }) {
  prueba('un abono de Bs 100,00 imprime 100,00 Bs, el documento entero y el saldo que queda', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
    const sede = DEMO.sedes[0].id;
    let caja;
    try {
      const token = (await sesionDemo(nube)).access_token;
      caja = await abrirCajaEnlazada({
        nube, token, sede, empresa: DEMO.empresas[0].id, tasa: TASA,
        entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'caja' },
      });
      const { pagina, bd } = caja;
      sqlite(bd, "UPDATE Configuracion_Local SET puntos_ajuste = 0, impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
        + "copias_recibo = 1, recibo_moneda = 'ambos' WHERE id = 1");
      await abrirPantalla(pagina, 'Cuentas por Cobrar', 'Cuentas por Cobrar de la Sede');
      const deudores = pagina.getByRole('region', { name: 'Clientes con deuda' });
      await esperar(() => sqlite(bd, `SELECT COUNT(*) FROM Cuentas_Por_Cobrar WHERE numero_documento = '${DOCUMENTO}'`) === '1',
        'la deuda de la nube', 30000);
      await pagina.getByRole('button', { name: 'Actualizar Nube' }).click();
      await deudores.getByRole('button', { name: /MARÍA FERNÁNDEZ/i }).click({ timeout: 15000 });

      // On the raw printer: 30 owed, 100/52.35 paid, 28.09 left.
      await abonar(pagina, '884512');
      const crudo = await esperarCrudos(captura, 1);
      conLoPagado(crudo, { antes: '30.00', resta: '28.09', referencia: '884512' });
      assert.ok(!crudo.includes('SALDO PENDIENTE'), crudo);

      // On a drawn printer, the same again: 28.09 owed, 26.18 left.
      sqlite(bd, "UPDATE Configuracion_Local SET tipo_impresora_recibo = 'gdi' WHERE id = 1");
      await abonar(pagina, '884513');
      const dibujado = await esperar(() => documentosCapturados(captura).at(-1)?.texto, 'el comprobante dibujado');
      conLoPagado(dibujado, { antes: '28.09', resta: '26.18', referencia: '884513' });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-abono-bs.png') });
    } finally {
      await caja?.cerrar();
      nube.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
