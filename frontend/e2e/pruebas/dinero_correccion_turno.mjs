// The demo road's correction of a counted sale: a sale paid in cash and
// Zelle is counted and saved, then its Zelle is corrected to Pago Móvil from
// the history under the manager's PIN. The saved shift keeps its figures,
// every payment of the sale stays in that shift on its own date, here and in
// the cloud, and the next count expects only what came in after the first.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, sqlite } from '../terminal.mjs';
import { iniciarNube, leerNube, sesionDemo, ventaDeOtraCaja, vincularCajaDemo } from '../nube.mjs';
import { abrirCajaEnlazada, abrirCierre, abrirPantalla, venderPorPuente } from '../caja_enlazada.mjs';
import { conCifras, guardarCuadre, instanteGuardado } from '../arqueo.mjs';
import { DEMO, nubeDelDia } from '../demo.mjs';
import { esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const PIN_GERENTE = '1357';
const CLIENTE = 'Cliente del Turno';

// The saved shift's card in "Historial de Cierres" (its cloud copy, once
// brought back, is listed apart under the cloud's user), without its sync
// badge (which turns once the outbox has sent it).
async function cifrasDelCierre(pagina, id) {
  const { turno, fecha_cierre: fecha, cajero } = await pagina.evaluate(
    async (i) => (await window.tarvo.App.ObtenerHistorialCierresTurno()).find((h) => h.id === i), id);
  await pagina.getByRole('tab', { name: /^Historial de Cierres/ }).click();
  const tarjeta = pagina.getByRole('listitem', { name: `Cierre de ${turno}` })
    .filter({ hasText: `Fecha: ${fecha}` }).filter({ hasText: `Cajero: ${cajero}` }).first();
  await tarjeta.waitFor({ timeout: 15000 });
  return (await tarjeta.textContent()).replace(/Guardado Local \(Offline\)|Sincronizado en Nube/, '');
}

export default function ({ prueba }) {
  prueba('una corrección de pagos de una venta contada deja las cifras del turno como estaban y no pasa al siguiente cuadre', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const arranque = Date.now();
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const sede = DEMO.sedes[0].id;
    const empresa = DEMO.empresas[0].id;
    const token = (await sesionDemo(nube)).access_token;
    let caja;
    try {
      caja = await abrirCajaEnlazada({ nube, token, sede, empresa });
      const { pagina, bd } = caja;
      // Linked as the setup wizard does, so its outbox sends the sales.
      await vincularCajaDemo((op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]), nube, sede);
      const venta = await venderPorPuente(pagina, sede, [{ tipo_pago: 'Efectivo USD', monto: 10 }, { tipo_pago: 'Zelle', monto: 5 }],
        { cliente: CLIENTE });
      const pagos = () => sqlite(bd, `SELECT group_concat(tipo_pago || '|' || monto || '|' || IFNULL(fecha_pago, '') || '|' || IFNULL(cierre_turno_id, ''), ';') FROM (SELECT * FROM Pagos_Pedido WHERE pedido_id = '${venta}' ORDER BY tipo_pago)`);
      // The sale reaches the cloud before it is counted, as on a linked till.
      await esperar(async () => (await leerNube(nube, `ventas_facturas?id_pos=eq.${venta}&select=id`)).length === 1,
        'la venta en la nube', 60000, 250);

      // The shift counted and saved.
      await abrirCierre(pagina);
      // This till's sale is in the cloud beside the seed's of the day.
      await conCifras(pagina, { esperado: { 'Efectivo USD': (nubeDelDia(DEMO, sede, arranque).porMetodo['Efectivo USD'] ?? 0) + 10 } });
      await guardarCuadre(pagina);
      const cierre = sqlite(bd, "SELECT id FROM Cierres_Turno WHERE id LIKE 'cierre-%' ORDER BY created_at DESC LIMIT 1");
      const primero = instanteGuardado(sqlite(bd, `SELECT created_at FROM Cierres_Turno WHERE id = '${cierre}'`));
      const [efectivo] = pagos().split(';');
      assert.match(efectivo, new RegExp(`^Efectivo USD\\|10\\.0\\|[^|]+\\|${cierre}$`));
      const antes = await cifrasDelCierre(pagina, cierre);

      // The correction: Zelle 5 becomes Pago Móvil 5, the cash stays.
      await abrirPantalla(pagina, 'Historial de Ventas');
      const fila = pagina.getByRole('region', { name: 'Documentos' }).locator('tbody tr').filter({ hasText: CLIENTE });
      await fila.waitFor({ timeout: 15000 });
      await fila.click();
      await pagina.getByRole('button', { name: 'Método', exact: true }).click();
      const dialogo = pagina.getByRole('dialog');
      await dialogo.getByRole('heading', { name: 'Corregir Métodos, Montos y Propina' }).waitFor();
      const zelle = (await dialogo.getByLabel('Método 1').inputValue()) === 'Zelle' ? 1 : 2;
      await dialogo.getByLabel(`Método ${zelle}`).selectOption('Pago Móvil');
      await dialogo.getByLabel('PIN de Gerente / Master').fill(PIN_GERENTE);
      await dialogo.getByRole('button', { name: 'Guardar Cambios' }).click();
      await pagina.locator('[aria-live] p').filter({ hasText: 'Métodos, montos y propina actualizados correctamente ✓' }).first()
        .waitFor({ timeout: 20000 });

      // Every payment keeps the shift and the sale's date, here and in what
      // the correction writes to the cloud.
      const fechaEfectivo = efectivo.split('|')[2];
      assert.equal(pagos(), `Efectivo USD|10.0|${fechaEfectivo}|${cierre};Pago Móvil|5.0|${fechaEfectivo}|${cierre}`);
      // The cloud keeps the sale's payments under its own invoice id.
      const [{ id: facturaNube }] = await leerNube(nube, `ventas_facturas?select=id&id_pos=eq.${venta}`);
      const enNube = await esperar(async () => {
        const p = await leerNube(nube, `ventas_pagos?select=tipo_pago,monto,fecha_pago&factura_id=eq.${facturaNube}`);
        return p.some((x) => x.tipo_pago === 'Pago Móvil') ? p : null;
      }, 'el pago corregido en la nube', 30000, 250);
      for (const p of enNube) assert.equal(Date.parse(p.fecha_pago), Date.parse(fechaEfectivo), JSON.stringify(p));

      // After the correction, a sale here and one of another till in the cloud.
      await venderPorPuente(pagina, sede, [{ tipo_pago: 'Efectivo USD', monto: 4 }]);
      await ventaDeOtraCaja(nube, token, { empresa, sede, documento: 'F-E2E-3', pagos: [{ tipo_pago: 'Zelle', monto: 12.5 }] });

      // The next count: those two (this till's in the cloud too) and the
      // seed's sales after the first count, none of the corrected sale.
      const { porMetodo } = nubeDelDia(DEMO, sede, arranque, primero + 1000);
      const tras = { ...porMetodo, 'Efectivo USD': (porMetodo['Efectivo USD'] ?? 0) + 4, Zelle: (porMetodo.Zelle ?? 0) + 12.5 };
      const esperado = Object.fromEntries(['Efectivo USD', 'Zelle', 'Pago Móvil'].map((m) => [m, tras[m] ?? 0]));
      await abrirCierre(pagina);
      await conCifras(pagina, { esperado });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-correccion-turno-cuadre.png') });

      // The saved shift reads as it did.
      assert.equal(await cifrasDelCierre(pagina, cierre), antes);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-correccion-turno-historial.png') });
    } finally {
      await caja?.cerrar();
      nube.cerrar();
    }
  });
}
