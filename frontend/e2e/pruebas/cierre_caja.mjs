// The cash count in the real terminal against the cloud stand-in's demo
// seed: this till's sales beside the branch's other tills and its expense,
// a new sale reaching its card within one refresh, an invoice written into
// the cloud reaching it live, the count saved and its closing in the
// history beside the branch's other closings, and this till's own figures
// once the cloud is gone.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, guardarEnlace, iniciarTerminal, sqlite } from '../terminal.mjs';
import { iniciarNube, ventaDeOtraCaja } from '../nube.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { omitir } from '../omitir.mjs';
import { DEMO, dinero, nubeDelDia } from '../demo.mjs';
import { abrirCierre, venderPorPuente } from '../caja_enlazada.mjs';
import { instanteGuardado, sistema, tarjeta } from '../arqueo.mjs';
import { esperarCrudos } from '../captura.mjs';

export default function ({ prueba }) {
  prueba('cierre de caja: esta caja y las otras de la sede, el gasto, el refresco y lo local sin nube', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    // This till's sales stay out of the cloud, so each figure is known.
    const arranque = Date.now();
    const nube = await iniciarNube({ fallas: ['POST /rest/v1/rpc/upsert_venta_pos=503'] });
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = DEMO;
    const sede = demo.sedes[0].id;
    const { porMetodo, gastos } = nubeDelDia(demo, sede, arranque);
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
    const terminal = await iniciarTerminal({
      entorno: {
        SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY, TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'caja',
      },
    });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    let nubeAbierta = true;
    try {
      const { pagina } = nav;
      await entrarAlMarco(pagina, terminal);
      const bd = buscarBaseDatos(terminal.conf);
      const sesion = await (await fetch(`${nube.SUPABASE_URL}/auth/v1/token?grant_type=password`, {
        method: 'POST',
        headers: { apikey: nube.SUPABASE_KEY, 'Content-Type': 'application/json' },
        body: JSON.stringify({ email: nube.DEMO_CORREO, password: nube.DEMO_CONTRASENA }),
      })).json();
      await guardarEnlace(pagina, bd, sesion.access_token, sede);
      sqlite(bd, `UPDATE Configuracion_Local SET empresa_id = '${demo.empresas[0].id}', tasa_bcv_nube = 50, `
        + "impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos' WHERE id = 1");

      // A sale names the till's branch and a cashier it knows.
      sqlite(bd, "INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('e2e-cajera', 'Cajera E2E', 'cajero')");
      const vender = (pagos) => venderPorPuente(pagina, sede, pagos);
      const local = { 'Efectivo USD': 40, 'Pago Móvil': 3 };
      await vender([{ tipo_pago: 'Efectivo USD', monto: 40 }]);
      await vender([{ tipo_pago: 'Pago Móvil', monto: 3 }]);

      await abrirCierre(pagina);
      const esperado = (m) => Math.max(local[m] ?? 0, porMetodo[m] ?? 0);
      for (const m of ['Efectivo USD', 'Pago Móvil', 'Zelle', 'Punto de Venta']) {
        await sistema(pagina, m).filter({ hasText: `Sistema: $${dinero(esperado(m))}` }).waitFor({ timeout: 15000 });
      }
      assert.ok((porMetodo['Pago Móvil'] ?? 0) > local['Pago Móvil'], 'la otra caja pesa más en Pago Móvil');
      const todos = new Set([...Object.keys(local), ...Object.keys(porMetodo)]);
      const bruto = [...todos].reduce((a, m) => a + esperado(m), 0);
      const neto = pagina.getByRole('region', { name: 'Neto Esperado Sistema' });
      await neto.getByText(`$${dinero(bruto - gastos)}`, { exact: true }).waitFor();
      await neto.getByText(`Ventas $${dinero(bruto)} - Gastos $${dinero(gastos)}`).waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cierre-caja-arqueo.png') });

      await tarjeta(pagina, 'Pago Móvil').getByRole('button').first().click();
      await tarjeta(pagina, 'Pago Móvil').getByText('Venta en Sistema').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cierre-caja-tarjeta.png') });

      // A row typed in bolívares: "Físico:" follows at the screen's rate.
      const pm = tarjeta(pagina, 'Pago Móvil');
      const fisico = pm.getByText(/^Físico: /);
      const cifra = async (l) => Number((await l.textContent()).replace(/[^\d,]/g, '').replace(',', '.'));
      const pie = pagina.getByRole('region', { name: 'Verificación Física Total' });
      const antes = await cifra(fisico);
      const totalAntes = await cifra(pie.getByText(/^\$/).first());
      const tasa = await cifra(pagina.getByText(/^Tasa BCV: /));
      await pm.getByRole('button', { name: 'Agregar Transacción en Pago Móvil' }).click();
      await pm.getByLabel(/^Monto de la fila/).last().fill(String(tasa * 5));
      await fisico.filter({ hasText: `Físico: $${dinero(antes + 5)}` }).waitFor();
      await pm.getByText('˜ $5,00 USD').waitFor();
      await pie.getByText(`$${dinero(totalAntes + 5)}`, { exact: true }).waitFor();
      await pm.getByLabel(/^Monto de la fila/).last().scrollIntoViewIfNeeded();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cierre-caja-filas.png') });

      // Another sale at the counter: one 8-second refresh brings it.
      await vender([{ tipo_pago: 'Efectivo USD', monto: 25 }]);
      local['Efectivo USD'] += 25;
      await sistema(pagina, 'Efectivo USD').filter({ hasText: `Sistema: $${dinero(esperado('Efectivo USD'))}` }).waitFor({ timeout: 12000 });

      // An invoice of the branch written straight into the cloud reaches its
      // card through the branch's realtime channel: the 8-second refresh
      // reads only this till's figures.
      const zelleAntes = esperado('Zelle');
      await ventaDeOtraCaja(nube, sesion.access_token, {
        empresa: demo.empresas[0].id, sede, documento: 'F-RT-1', pagos: [{ tipo_pago: 'Zelle', monto: 12.5 }],
      });
      porMetodo.Zelle = (porMetodo.Zelle ?? 0) + 12.5;
      await sistema(pagina, 'Zelle').filter({ hasText: `Sistema: $${dinero(zelleAntes + 12.5)}` }).waitFor({ timeout: 15000 });

      await pagina.getByRole('button', { name: 'Crear Nuevo Método de Pago' }).click();
      await pagina.getByRole('form', { name: 'Nuevo Método Dinámico' }).scrollIntoViewIfNeeded();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cierre-caja-nuevo-metodo.png') });

      // Two Zelle rows with one reference and amount: the save asks first.
      const zelle = tarjeta(pagina, 'Zelle');
      await zelle.getByRole('button', { expanded: false }).first().click();
      for (let i = 0; i < 2; i++) {
        await zelle.getByRole('button', { name: 'Agregar Transacción en Zelle' }).click();
        await zelle.getByLabel(/^Monto de la fila/).last().fill('2');
        await zelle.getByLabel(/^Referencia de la fila/).last().fill('7788');
      }
      await pagina.getByRole('button', { name: 'Guardar Verificación' }).click();
      const repetidas = pagina.getByRole('dialog', { name: 'Transacciones con Misma Referencia' });
      await repetidas.waitFor();
      assert.match(await repetidas.textContent(), /MISMA referencia y monto:\s*7788\s*¿Estás seguro/);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cierre-caja-duplicadas.png') });
      await repetidas.getByRole('button', { name: 'Revisar' }).click();
      await repetidas.waitFor({ state: 'detached' });
      await zelle.getByRole('button', { name: /^Eliminar la fila/ }).last().click();

      // Saved: the closing row, its outbox row (unless already sent), the
      // shift's orders stamped, and the closing in the history beside the
      // branch's other tills' closings the cloud import brings.
      await pagina.getByRole('button', { name: 'Guardar Verificación' }).click();
      const confirmar = pagina.getByRole('dialog', { name: 'Guardar Verificación Física' });
      await confirmar.getByRole('button', { name: 'Guardar Verificación' }).click();
      await pagina.getByRole('tab', { name: /^Historial de Cierres/, selected: true }).waitFor({ timeout: 15000 });
      const id = sqlite(bd, "SELECT id FROM Cierres_Turno WHERE id LIKE 'cierre-%' ORDER BY created_at DESC LIMIT 1");
      assert.match(id, /^cierre-/);
      assert.equal(sqlite(bd, `SELECT COUNT(*) FROM Pedidos WHERE cierre_turno_id = '${id}'`), '3');
      const enCola = sqlite(bd, `SELECT entidad || '|' || payload_json FROM Sync_Outbox WHERE id = '${id}'`);
      if (enCola) {
        const [entidad, ...resto] = enCola.split('|');
        assert.equal(entidad, 'cuadre_detallado');
        const doc = JSON.parse(resto.join('|'));
        assert.equal(doc.id, id);
        assert.ok(doc.transacciones.some((t) => t.metodo === 'Zelle' && t.referencia === '7788' && t.monto === 2), enCola);
      }
      const { turno: turnoPropio, fecha_cierre: fechaPropia } = await pagina.evaluate(
        async (i) => (await window.tarvo.App.ObtenerHistorialCierresTurno()).find((h) => h.id === i), id);
      const propio = pagina.getByRole('listitem', { name: `Cierre de ${turnoPropio}` }).filter({ hasText: `Fecha: ${fechaPropia}` }).first();
      await propio.waitFor({ timeout: 15000 });
      await propio.getByText(/Guardado Local \(Offline\)|Sincronizado en Nube/).waitFor();
      await pagina.getByText('"Caja 2"').waitFor({ timeout: 20000 });
      for (const c of demo.cierres_caja) {
        await pagina.getByRole('listitem', { name: `Cierre de ${c.turno}` }).filter({ hasText: `Fecha: ${c.fecha_cierre}` }).first().waitFor();
      }
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cierre-caja-historial.png') });

      await propio.getByRole('button', { name: 'Ver Detalle' }).click();
      const detalle = pagina.getByRole('region', { name: 'Detalle de Cierre' });
      await detalle.getByRole('group', { name: 'ZELLE' }).getByText('Ref: 7788').waitFor();
      await detalle.getByRole('group', { name: 'PAGO MÓVIL' }).waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cierre-caja-detalle.png') });
      await detalle.getByRole('button', { name: 'Reimprimir Ticket' }).click();
      assert.ok((await esperarCrudos(captura, 1)).includes('COMPROBANTE DE CIERRE DE CAJA'));
      await pagina.getByText('Comprobante de cierre enviado a la impresora.').waitFor();
      await detalle.getByRole('button', { name: 'Volver', exact: true }).click();

      // A new count of the date starts from nothing; the next sales count
      // anew, and of the cloud's only those after the saved count.
      await pagina.getByRole('tab', { name: 'Arqueo Actual' }).click();
      await pie.getByText('$0,00', { exact: true }).waitFor();
      await vender([{ tipo_pago: 'Efectivo USD', monto: 7 }]);
      await vender([{ tipo_pago: 'Pago Móvil', monto: 3 }]);
      local['Efectivo USD'] = 7;
      local['Pago Móvil'] = 3;
      const guardado = instanteGuardado(sqlite(bd, `SELECT created_at FROM Cierres_Turno WHERE id = '${id}'`));
      Object.assign(porMetodo, Object.fromEntries(Object.keys(porMetodo).map((m) => [m, 0])),
        nubeDelDia(demo, sede, arranque, guardado + 1000).porMetodo);
      await sistema(pagina, 'Efectivo USD').filter({ hasText: `Sistema: $${dinero(esperado('Efectivo USD'))}` }).waitFor({ timeout: 12000 });
      await sistema(pagina, 'Zelle').filter({ hasText: `Sistema: $${dinero(esperado('Zelle'))}` }).waitFor();

      // Without the cloud: this till's own figures, and no error shown.
      nube.cerrar();
      nubeAbierta = false;
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Propinas' }).click();
      await abrirCierre(pagina);
      await sistema(pagina, 'Pago Móvil').filter({ hasText: `Sistema: $${dinero(local['Pago Móvil'])}` }).waitFor({ timeout: 20000 });
      await sistema(pagina, 'Efectivo USD').filter({ hasText: `Sistema: $${dinero(local['Efectivo USD'])}` }).waitFor();
      assert.equal(await pagina.getByText(/Gastos \$/).count(), 0);
      assert.equal(await pagina.getByText('Aviso del Sistema').count(), 0);
    } finally {
      if (nubeAbierta) nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
