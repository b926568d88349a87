// After the sale in the real terminal: a local sale's payments corrected
// from the history under a manager's PIN (database, outbox and the cloud
// stand-in checked), its detail, and a refund of two whole lines that
// appears as a credit note whose own refund is disabled.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, buscarBaseDatos, guardarEnlace, iniciarTerminal, sqlite } from '../terminal.mjs';
import { iniciarNube, leerNube, ventaEnNube } from '../nube.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const SEMILLA = path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json');
// The demo company's manager, whose profile the sync brings down (and the
// online check accepts meanwhile).
const PIN_GERENTE = '1357';
const VENTA = 'e2e-corr-0001';

function hoyEnCaracas(hora) {
  const d = new Date(Date.now() - 4 * 3600 * 1000);
  return `${d.toISOString().slice(0, 10)}T${hora}-04:00`;
}

const siembra = (sede) => {
  const hoy = hoyEnCaracas('00:05:00');
  return `
INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tasa_bcv, propina, tipo, estado, fecha_creacion, fecha_cierre)
  VALUES ('${VENTA}', '${sede}', 'e2e-cajera', 'Cliente Corrección', 20, 40, 0, 'venta_rapida', 'cobrado', '${hoy}', '${hoy}');
INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('e2e-pago-1', '${VENTA}', 'Efectivo USD', 20);
INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario)
  VALUES ('e2e-det-1', '${VENTA}', 'e2e-prod-1', 'Arepa E2E', 2, 6), ('e2e-det-2', '${VENTA}', 'e2e-prod-2', 'Jugo E2E', 1, 8);
`;
};

const filas = (pagina) => pagina.getByRole('region', { name: 'Documentos' }).locator('tbody tr');
const toast = (pagina, texto) => pagina.locator('[aria-live] p').filter({ hasText: texto }).first().waitFor({ timeout: 20000 });

export default function ({ prueba }) {
  prueba('corrige los pagos con el PIN del gerente, muestra el detalle y reembolsa como nota de crédito', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = JSON.parse(readFileSync(SEMILLA, 'utf8')).tablas;
    const sede = demo.sedes[0].id;
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador({ ancho: 1366, alto: 900 });
    try {
      const { pagina } = nav;
      await entrarAlMarco(pagina, terminal);
      const bd = buscarBaseDatos(terminal.conf);
      sqlite(bd, siembra(sede));
      // A live session of the demo company: the background rewrite uses it.
      const sesion = await (await fetch(`${nube.SUPABASE_URL}/auth/v1/token?grant_type=password`, {
        method: 'POST',
        headers: { apikey: nube.SUPABASE_KEY, 'Content-Type': 'application/json' },
        body: JSON.stringify({ email: nube.DEMO_CORREO, password: nube.DEMO_CONTRASENA }),
      })).json();
      await guardarEnlace(pagina, bd, sesion.access_token, sede);
      sqlite(bd, `UPDATE Configuracion_Local SET empresa_id = '${demo.empresas[0].id}' WHERE id = 1`);
      // The sale went up before: the cloud holds it under an id of its own.
      const facturaNube = await ventaEnNube(nube, sesion.access_token, {
        empresa: demo.empresas[0].id, sede, documento: '', idPos: VENTA,
        pagos: [{ tipo_pago: 'Efectivo USD', monto: 20, id_pos: 'e2e-pago-1' }],
      });

      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Historial de Ventas' }).click();
      await pagina.getByRole('heading', { name: 'Historial de Ventas', exact: true }).waitFor();
      const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
      if (await invitacion.isVisible()) await invitacion.click();
      const fila = filas(pagina).filter({ hasText: 'Cliente Corrección' });
      await fila.waitFor({ timeout: 10000 });

      // The correction: 20 cash becomes 15, so 5 stays owed.
      await fila.click();
      await pagina.getByRole('button', { name: 'Método', exact: true }).click();
      const correccion = pagina.getByRole('dialog');
      await correccion.getByRole('heading', { name: 'Corregir Métodos, Montos y Propina' }).waitFor();
      await correccion.getByLabel('Monto 1').fill('15');
      await correccion.getByText('Faltante: $5,00 USD').waitFor();
      await correccion.getByLabel('PIN de Gerente / Master').fill(PIN_GERENTE);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-corregir-pagos.png') });
      const cargas = [];
      pagina.on('request', (r) => { if (r.postData()?.includes('ObtenerHistorialVentas') || r.url().includes('ObtenerHistorialVentas')) cargas.push(r.url()); });
      await correccion.getByRole('button', { name: 'Guardar Cambios' }).click();
      await toast(pagina, 'Métodos, montos y propina actualizados correctamente ✓');
      await correccion.waitFor({ state: 'detached' });
      await esperar(() => cargas.length > 0, 'la recarga del historial');

      assert.equal(sqlite(bd, `SELECT group_concat(tipo_pago || ':' || monto) FROM Pagos_Pedido WHERE pedido_id = '${VENTA}'`), 'Efectivo USD:15.0');
      assert.equal(sqlite(bd, `SELECT saldo_pendiente || '|' || total_pagado FROM Pedidos WHERE id = '${VENTA}'`), '5.0|15.0');
      assert.equal(sqlite(bd, `SELECT monto_adeudado || '|' || estado FROM Cuentas_Por_Cobrar WHERE pedido_id = '${VENTA}'`), '5.0|pendiente');
      assert.match(sqlite(bd, "SELECT detalle FROM Auditoria_Local WHERE accion = 'Edición Métodos y Montos de Pago'"),
        /Antes: \[Efectivo USD: 20\.00\] -> Ahora: \[Efectivo USD: 15\.00\] \(Saldo Pendiente: 5\.00 USD\) \| Autorizó: Gabriel Gerente/);
      // The background rewrite reached the stand-in: under the cloud's
      // invoice the new payment stands in place of the old one.
      const enNube = await esperar(async () => {
        const j = await leerNube(nube, `ventas_pagos?factura_id=eq.${facturaNube}`);
        return Array.isArray(j) && j.length === 1 && j[0].monto === 15 ? j : null;
      }, 'el pago en la nube');
      assert.deepEqual(enNube.map((p) => [p.id_pos, p.tipo_pago, p.monto, p.empresa_id]), [['e2e-pago-1', 'Efectivo USD', 15, demo.empresas[0].id]]);
      // The outbox carried it, with the invoice's figures, and let the row go.
      await esperar(async () => {
        const [f] = await leerNube(nube, `ventas_facturas?id=eq.${facturaNube}&select=estado_pago,propina,saldo_pendiente`);
        return f?.estado_pago === 2 && f.propina === 0 && f.saldo_pendiente === 5;
      }, 'las cifras de la factura en la nube');
      await esperar(() => sqlite(bd, `SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas?id_pos=eq.${VENTA}'`) === '0',
        'la corrección fuera de la cola');

      // The detail, opened by a double click.
      await fila.dblclick();
      const detalle = pagina.getByRole('dialog');
      await detalle.getByText('Jugo E2E').waitFor({ timeout: 10000 });
      await detalle.getByText('$15,00 USD').waitFor({ timeout: 10000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-detalle-venta.png') });
      await detalle.getByRole('button', { name: 'Cerrar Detalle' }).click();
      await detalle.waitFor({ state: 'detached' });

      // A refund of both whole lines.
      await fila.click();
      await pagina.getByRole('button', { name: 'Reembolso', exact: true }).click();
      const reembolso = pagina.getByRole('dialog');
      await reembolso.getByText('-20,00 USD').waitFor({ timeout: 10000 });
      await reembolso.getByRole('button', { name: 'Efectivo USD', exact: true }).click();
      await reembolso.getByText('Reembolso vía Efectivo USD').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-reembolso.png') });
      await reembolso.getByRole('button', { name: 'Procesar Reembolso' }).click();
      await toast(pagina, 'Reembolso procesado exitosamente.');
      await reembolso.waitFor({ state: 'detached' });

      const nota = filas(pagina).filter({ hasText: 'Cliente Corrección' }).filter({ hasText: '-20,00' });
      await nota.first().waitFor({ timeout: 10000 });
      assert.equal(sqlite(bd, `SELECT total || '|' || estado FROM Pedidos WHERE total < 0`), '-20.0|cobrado');
      assert.equal(sqlite(bd, "SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND payload_json LIKE '%REEMBOLSO%'"), '1');
      await nota.first().click();
      assert.equal(await pagina.getByRole('button', { name: 'Reembolso', exact: true }).isDisabled(), true);
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
