// The checkout in the real executable: a sale of three products paid with
// dollars in cash and Pago Móvil into an account the terminal fetched from
// the cloud stand-in, the change, the receipt printed on the tests' own
// print scheduler, and what the database keeps; then a sale left partly on
// credit for a named customer.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { iniciarProgramadorCups } from '../cups.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { omitir } from '../omitir.mjs';
import { quieta } from '../quieta.mjs';

const EMPRESA_DEMO = '0f3c8a52-7d1e-4b6a-9c2e-5a1d7e8b9c01';

const SIEMBRA = `
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo) VALUES
  ('e2e-cafe', 'Café Negro', '7591000000017', 1.5, 1),
  ('e2e-queso', 'Queso Blanco', '12345', 8, 1),
  ('e2e-jugo', 'Jugo de Naranja', '7592', 2.5, 1);
UPDATE Configuracion_Local SET empresa_id = '${EMPRESA_DEMO}', ultima_sync_down = NULL,
  impresora_recibo = 'Caja', tipo_impresora_recibo = 'escpos' WHERE id = 1;
`;

// Waits for the recorded printer to hold `n` jobs.
async function esperarTrabajos(impresora, n) {
  for (let i = 0; i < 500 && impresora.trabajos.length < n; i++) await new Promise((r) => setTimeout(r, 20));
  assert.ok(impresora.trabajos.length >= n, `la impresora recibió ${impresora.trabajos.length} trabajos, se esperaban ${n}`);
}

// The dialog's entrance has ended before a picture is taken.

export default function ({ prueba }) {
  prueba('cobra una venta en efectivo y Pago Móvil, da el vuelto, imprime el recibo y deja otra a crédito', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    if (!existsSync('/usr/sbin/lpadmin')) { omitir('sin lpadmin'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const cups = await iniciarProgramadorCups();
    let terminal;
    let nav;
    try {
      const caja = await cups.agregarCola('Caja');
      terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY, CUPS_SERVER: cups.socket } });
      nav = await abrirNavegador({ ancho: 1366, alto: 900 });
      const { pagina } = nav;
      const bd = await abrirMostrador(pagina, terminal, SIEMBRA);

      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      for (const nombre of ['Café Negro', 'Queso Blanco', 'Jugo de Naranja']) {
        await catalogo.getByRole('button', { name: nombre }).click({ timeout: 10000 });
        await carrito.getByRole('list', { name: 'Líneas del carrito' }).getByText(nombre).waitFor();
      }
      assert.equal(await carrito.getByTestId('total-usd').textContent(), '12,00 USD');

      // The counter's first load fetched the cloud's accounts (and kept them).
      for (let i = 0; i < 500 && sql(bd, 'SELECT count(*) FROM Cuentas_Bancarias') !== '2'; i++) await new Promise((r) => setTimeout(r, 20));
      assert.equal(sql(bd, 'SELECT count(*) FROM Cuentas_Bancarias'), '2');

      // Cash dollars, then the rest in Pago Móvil on the fetched account.
      await carrito.getByRole('button', { name: /COBRAR \(F10\)/ }).click();
      const cobro = pagina.getByRole('dialog', { name: 'Cobrar Factura' });
      await cobro.waitFor();
      const lineas = cobro.getByTestId('linea-pago');
      await lineas.nth(0).getByRole('combobox', { name: 'Método de pago' }).selectOption('Efectivo USD');
      await lineas.nth(0).getByLabel('Monto USD ($)').fill('10');
      await cobro.getByRole('button', { name: 'Añadir método' }).click();
      const movil = lineas.nth(1);
      assert.equal(await movil.getByLabel('Monto USD ($)').inputValue(), '2.00');
      await movil.getByRole('combobox', { name: 'Método de pago' }).selectOption('Pago Móvil');
      const cuenta = movil.getByRole('combobox', { name: /Cuenta Pago Móvil/ });
      await cuenta.waitFor({ timeout: 10000 });
      assert.equal(await cuenta.inputValue(), 'Pago Móvil Venezuela');
      // The rate is the one the terminal read from the cloud.
      await movil.getByLabel('Monto USD ($)').fill('3');
      await movil.getByLabel('Nro. Referencia (Bs)').fill('894120');
      const tasa = Number(await movil.getByLabel('Monto Bs (BCV)').inputValue()) / 3;
      assert.ok(tasa > 1, `tasa ${tasa}`);
      await cobro.getByTestId('vuelto').getByText('1,00 USD').waitFor();
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cobro.png') });

      await cobro.getByRole('button', { name: 'Cobrar' }).click();
      const acciones = pagina.getByRole('dialog', { name: 'Acciones de Venta' });
      await acciones.waitFor({ timeout: 10000 });
      assert.equal(await acciones.getByTestId('cambio-usd').textContent(), '$1,00');
      assert.equal(await acciones.getByTestId('cambio-bs').textContent(), `= Bs ${tasa.toLocaleString('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`);
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-acciones-venta.png') });
      // The cash payment kicked the drawer; nothing was printed by itself.
      await esperarTrabajos(caja, 1);
      assert.equal(caja.trabajos.length, 1);
      // The receipt request, as the back end got it, and the receipt printed.
      await pagina.evaluate(() => {
        const app = window.tarvo.App;
        const imprimir = app.ImprimirRecibo;
        window.__recibos = [];
        app.ImprimirRecibo = (...args) => imprimir(...args).then(
          (r) => { window.__recibos.push({ args, ok: true }); return r; },
          (e) => { window.__recibos.push({ args, ok: false, error: String(e?.message ?? e) }); throw e; },
        );
      });
      await acciones.getByRole('button', { name: 'Imprimir Recibo Térmico' }).click();
      await pagina.waitForFunction(() => window.__recibos.length > 0, null, { timeout: 10000 });
      const [recibo] = await pagina.evaluate(() => window.__recibos);
      assert.equal(recibo.args.length, 11);
      assert.deepEqual(recibo.args[6].map((l) => l.nombre), ['Café Negro', 'Queso Blanco', 'Jugo de Naranja']);
      assert.deepEqual(recibo.args[10].map((p) => [p.tipo_pago, p.monto, p.moneda]), [['Efectivo USD', 10, 'USD'], ['Pago Móvil', 3, 'USD']]);
      assert.ok(recibo.ok, `recibo sin imprimir: ${recibo.error}`);
      await esperarTrabajos(caja, 2);
      const impreso = caja.trabajos[1].toString('latin1');
      assert.ok(impreso.includes('RECIBO DE VENTA') && impreso.includes('QUESO BLANCO'), 'el recibo no trae las líneas');
      await acciones.waitFor();
      await acciones.getByRole('button', { name: 'Hecho (Finalizar)' }).click();
      await acciones.waitFor({ state: 'detached' });
      assert.equal(await carrito.getByText('No hay artículos').count(), 1);

      const id = sql(bd, 'SELECT id FROM Pedidos');
      assert.equal(recibo.args[0], id);
      assert.equal(sql(bd, `SELECT estado FROM Pedidos WHERE id = '${id}'`), 'cobrado');
      assert.equal(sql(bd, `SELECT group_concat(nombre_producto || ' x' || cantidad, '; ') FROM (SELECT * FROM Detalles_Pedido WHERE pedido_id = '${id}' ORDER BY nombre_producto)`),
        'Café Negro x1.0; Jugo de Naranja x1.0; Queso Blanco x1.0');
      assert.equal(sql(bd, `SELECT group_concat(tipo_pago || '|' || monto || '|' || referencia || '|' || cuenta_receptora_alias, '; ') FROM (SELECT * FROM Pagos_Pedido WHERE pedido_id = '${id}' ORDER BY tipo_pago)`),
        'Efectivo USD|10.0||; Pago Móvil|3.0|894120|Pago Móvil Venezuela');
      assert.equal(sql(bd, `SELECT count(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND operacion = 'UPSERT' AND payload_json LIKE '%${id}%'`), '1');
      // A counter sale was never a live account: no removal is queued for it.
      assert.equal(sql(bd, `SELECT count(*) FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas?id=eq.${id}' AND operacion = 'DELETE'`), '0');

      // A second sale, 5 of 8 paid, the rest owed by a named customer.
      await catalogo.getByRole('button', { name: 'Queso Blanco' }).click();
      await carrito.getByPlaceholder('Nombre y Apellido del Cliente...').fill('Carlos Mora');
      await carrito.getByRole('button', { name: /COBRAR \(F10\)/ }).click();
      await cobro.waitFor();
      await cobro.getByText('Cliente: Carlos Mora').waitFor();
      await lineas.nth(0).getByRole('combobox', { name: 'Método de pago' }).selectOption('Efectivo USD');
      await lineas.nth(0).getByLabel('Monto USD ($)').fill('5');
      await cobro.getByTestId('credito').getByText('3,00 USD').waitFor();
      await cobro.getByRole('button', { name: 'Crédito' }).click();
      await acciones.waitFor({ timeout: 10000 });
      await acciones.getByRole('button', { name: 'Hecho (Finalizar)' }).click();
      assert.equal(sql(bd, "SELECT count(*) || '|' || sum(monto_adeudado) FROM Cuentas_Por_Cobrar WHERE estado = 'pendiente'"), '1|3.0');
      assert.equal(sql(bd, "SELECT nombre_eventual FROM Cuentas_Por_Cobrar"), 'Carlos Mora');
    } finally {
      nube.cerrar();
      await nav?.cerrar();
      await terminal?.cerrar();
      await cups.cerrar();
    }
  });
}
