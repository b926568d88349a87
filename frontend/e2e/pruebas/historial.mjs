// The sales history in the real terminal: this till's sales from a seeded
// database (a sale, a voided one and a refund), the branch's from the cloud
// stand-in, a date range, a search, a selected sale's articles and
// payments, and a reprint request.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, buscarBaseDatos, guardarEnlace, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { omitir } from '../omitir.mjs';

const SEMILLA = path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json');

// Company dates in Caracas (-04:00), as the screen's "Hoy" takes them.
function enCaracas(diasAtras = 0, hora = '10:30:00') {
  const d = new Date(Date.now() - 4 * 3600 * 1000 - diasAtras * 86400 * 1000);
  return `${d.toISOString().slice(0, 10)}T${hora}-04:00`;
}

function siembra(sede) {
  const hoy = enCaracas(0, '00:05:00');
  const ayer = enCaracas(1);
  return `
INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tasa_bcv, propina, tipo, estado, fecha_creacion, fecha_cierre)
  VALUES ('e2e-venta-0001', '${sede}', 'e2e-cajera', 'Cliente Local', 12, 40, 1.5, 'venta', 'pagado', '${hoy}', '${hoy}'),
         ('e2e-anulada-02', '${sede}', 'e2e-cajera', 'Cliente Anulado', 8, 40, 0, 'venta', 'anulado', '${hoy}', '${hoy}'),
         ('e2e-reemb-0003', '${sede}', 'e2e-cajera', 'Cliente Local', -4, 40, 0, 'venta', 'pagado', '${hoy}', '${hoy}'),
         ('e2e-ayer-00004', '${sede}', 'e2e-cajera', 'Cliente de Ayer', 3, 40, 0, 'venta', 'pagado', '${ayer}', '${ayer}');
INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('pg1', 'e2e-venta-0001', 'Efectivo USD', 12),
  ('pg2', 'e2e-reemb-0003', 'Efectivo USD', -4);
INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario)
  VALUES ('dl1', 'e2e-venta-0001', 'e2e-prod-1', 'Arepa E2E', 2, 6);
`;
}

async function rest(nube, metodo, ruta, cuerpo, token = nube.SUPABASE_KEY) {
  const r = await fetch(`${nube.SUPABASE_URL}${ruta}`, {
    method: metodo,
    headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: cuerpo ? JSON.stringify(cuerpo) : undefined,
  });
  const texto = await r.text();
  assert.ok(r.ok, `${metodo} ${ruta}: ${r.status} ${texto}`);
  return texto ? JSON.parse(texto) : null;
}

const filas = (pagina) => pagina.getByRole('region', { name: 'Documentos' }).locator('tbody tr');

export default function ({ prueba }) {
  prueba('el historial muestra esta caja y la sede, filtra por fechas, busca, detalla y reimprime', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = JSON.parse(readFileSync(SEMILLA, 'utf8')).tablas;
    const empresa = demo.empresas[0].id;
    const sede = demo.sedes[0].id;
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await entrarAlMarco(pagina, terminal);
      const bd = buscarBaseDatos(terminal.conf);
      sql(bd, siembra(sede));
      // A live session of the demo company, and today's sale of another till.
      const sesion = await rest(nube, 'POST', '/auth/v1/token?grant_type=password',
        { email: nube.DEMO_CORREO, password: nube.DEMO_CONTRASENA });
      await guardarEnlace(pagina, bd, sesion.access_token, sede);
      sql(bd, `UPDATE Configuracion_Local SET empresa_id = '${empresa}' WHERE id = 1`);
      await rest(nube, 'POST', '/rest/v1/ventas_facturas', {
        id: 'e2e-nube-0001', empresa_id: empresa, sede_id: sede, numero_documento: 'F-E2E-1', numero_orden: '',
        fecha_venta: enCaracas(0, '00:10:00'), cliente_nombre: 'Cliente de Otra Caja', cajero_nombre: 'Caja 9',
        mesero_nombre: '', total: 9, descuento: 0, propina: 0, estado_activo: true,
      }, sesion.access_token);
      await rest(nube, 'POST', '/rest/v1/ventas_pagos',
        { id: 'e2e-nube-0001-p', factura_id: 'e2e-nube-0001', tipo_pago: 'Zelle', monto: 9, tasa_cambio: 41.5 },
        sesion.access_token);
      // The pull brought the demo cloud's sales in as the system's; this till's own are what is counted here.
      sql(bd, "DELETE FROM Pedidos WHERE usuario_id = 'sistema'");

      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Historial de Ventas' }).click();
      await pagina.getByRole('heading', { name: 'Historial de Ventas', exact: true }).waitFor();
      const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
      if (await invitacion.isVisible()) await invitacion.click();

      // This till, today: the sale, the voided one and the refund; yesterday's not.
      await pagina.getByText('Cliente Anulado').waitFor({ timeout: 10000 });
      assert.equal(await filas(pagina).count(), 3);
      assert.equal(await pagina.getByText('Cliente de Ayer').count(), 0);
      await pagina.getByText('Recuento de documentos: 2').waitFor();
      await pagina.getByText('Total Ventas: $8,00 USD').waitFor();
      // At the window's size the money columns stand inside the table's area.
      const fuera = await pagina.getByRole('region', { name: 'Documentos' }).evaluate((caja) => {
        const borde = caja.getBoundingClientRect().right;
        return [...caja.querySelectorAll('thead th[scope="col"]')]
          .filter((th) => th.getBoundingClientRect().right > borde + 0.5).map((th) => th.textContent);
      });
      assert.deepEqual(fuera, [], 'columnas fuera de la vista');
      assert.equal(await filas(pagina).filter({ hasText: 'Cliente Anulado' }).getByText('Anulada').count(), 1);

      // A selected sale: its articles and its payments.
      await filas(pagina).filter({ hasText: 'E2E-VENT' }).click();
      await pagina.getByText('Arepa E2E').waitFor();
      await pagina.getByRole('tab', { name: 'Artículos (1)' }).waitFor();
      await pagina.getByRole('tab', { name: /^Pagos \/ Banco \/ Ref/ }).click();
      const tienePagos = await pagina.evaluate(() => typeof window.tarvo.App.ObtenerPagosPedido === 'function');
      if (tienePagos) await pagina.getByText('Efectivo USD').last().waitFor();
      else await pagina.getByText('Sin pagos registrados para este documento').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-historial-caja.png') });

      // The reprint goes to the back end; without a printer it says why.
      await pagina.getByRole('button', { name: 'Recibo' }).click();
      const respuesta = pagina.getByRole('status').or(pagina.getByRole('alert')).filter({ hasText: /Reimprimiendo recibo|impres/i });
      await respuesta.first().waitFor({ timeout: 10000 });

      // A date range: this month takes yesterday's sale too (unless today is the 1st).
      if (enCaracas(0).slice(0, 7) === enCaracas(1).slice(0, 7)) {
        await pagina.getByRole('button', { name: 'Este mes' }).click();
        await pagina.getByText('Cliente de Ayer').waitFor({ timeout: 10000 });
        await pagina.getByRole('button', { name: 'Hoy' }).click();
        await pagina.getByText('Cliente de Ayer').waitFor({ state: 'detached', timeout: 10000 });
      }

      // The whole branch from the cloud.
      await pagina.getByRole('button', { name: 'Todas las cajas' }).click();
      await pagina.getByText('Cliente de Otra Caja').waitFor({ timeout: 10000 });
      assert.equal(await pagina.getByText('Cliente Anulado').count(), 0);
      // Bs at the payment's 41.5.
      await filas(pagina).filter({ hasText: 'Cliente de Otra Caja' }).getByText('373,50').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-historial-sede.png') });

      // A search through the cloud's id search finds an older sale of the branch.
      await pagina.getByLabel('Filtro de cliente').fill('Pérez');
      await pagina.getByText('José Pérez (hijo)').waitFor({ timeout: 10000 });
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
