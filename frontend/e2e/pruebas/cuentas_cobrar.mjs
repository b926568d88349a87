// The receivables screen in the real terminal: without a cloud, the debtors
// of a seeded database, one debtor's debts, a part payment in bolívares
// queued locally, and the two pictures at 1024×768; against the stand-in's
// demo company, its debtors pulled, payments sent at once with their
// receipt and the drawer's pulse, a spread payment, and one while it is down.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { omitir } from '../omitir.mjs';


const SIEMBRA = `
UPDATE Configuracion_Local SET tasa_bcv_nube = 40, puntos_ajuste = 0 WHERE id = 1;
INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tipo, estado, fecha_creacion)
  VALUES ('e2e-deuda-0001', '', 'sistema', 'María Fernández', 10, 'venta_rapida', 'cobrado', '2026-12-08T12:30:00-04:00'),
         ('e2e-deuda-0002', '', 'sistema', 'Carlos Mendoza', 9, 'venta_rapida', 'cobrado', '2026-12-12T10:40:00-04:00');
INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario)
  VALUES ('e2e-dl1', 'e2e-deuda-0001', 'x', 'Arepa Reina Pepiada', 2, 5);
INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, cliente_id, nombre_eventual, monto_adeudado, estado, numero_documento, total_original, fecha_venta)
  VALUES ('e2e-cxc-1', 'e2e-deuda-0001', 'cli-maria', 'María Fernández', 10, 'pendiente', 'F-000090', 10, '2026-12-08T12:30:00-04:00'),
         ('e2e-cxc-2', 'e2e-deuda-0002', '', 'Carlos Mendoza', 9, 'pendiente', 'F-000094', 9, '2026-12-12T10:40:00-04:00');
`;

const DEMO = JSON.parse(readFileSync(path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json'), 'utf8')).tablas;
const EMPRESA = DEMO.empresas[0].id;
const SEDE = DEMO.sedes[0].id;
const TASA = DEMO.tasa_cambiaria[0].tasa_bcv;
const factura = (doc) => DEMO.ventas_facturas.find((f) => f.numero_documento === doc).id;
const PULSO = '\x1b\x70\x00\x19\x19';

const crudos = (dir) => readdirSync(dir).filter((n) => n.endsWith('.raw')).sort()
  .map((n) => readFileSync(path.join(dir, n), 'latin1'));

async function hasta(condicion, que, intentos = 150) {
  for (let i = 0; i < intentos; i++) {
    if (await condicion()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`no llegó: ${que}`);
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

const saldoNube = async (nube, token, doc) =>
  (await rest(nube, 'GET', `/rest/v1/ventas_facturas?select=saldo_pendiente&id=eq.${factura(doc)}`, null, token))[0]?.saldo_pendiente;

// The outbox rows of the payments, oldest first.
const filasAbono = (bd) => sql(bd, "SELECT group_concat(estado, '|') FROM (SELECT estado FROM Sync_Outbox WHERE entidad = 'abono_credito' ORDER BY rowid)");

export default function ({ prueba }) {
  prueba('cuentas por cobrar: los deudores, sus facturas y un abono en bolívares encolado sin nube', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      const bd = await abrirMostrador(pagina, terminal, SIEMBRA);
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cuentas por Cobrar' }).click();
      const deudores = pagina.getByRole('region', { name: 'Clientes con deuda' });
      await deudores.getByRole('button', { name: /MARÍA FERNÁNDEZ/i }).click({ timeout: 10000 });
      const tabla = pagina.getByRole('region', { name: 'Facturas del cliente' });
      await tabla.getByText('2x Arepa Reina Pepiada').waitFor({ timeout: 10000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cuentas-cobrar-lista.png') });

      await tabla.getByRole('button', { name: 'Cobrar' }).click();
      const dialogo = pagina.getByRole('dialog');
      await dialogo.getByRole('button', { name: 'Monto en Bs' }).click();
      await dialogo.getByLabel('Monto a Cobrar (Bs)').fill('200');
      await dialogo.getByText(/Restará: 5,00/).waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cuentas-cobrar-dialogo.png') });
      await dialogo.getByRole('button', { name: 'Abonar $5,00' }).click();
      await pagina.getByText('Abono de $5,00 USD aplicado. Resta en factura: $5,00 USD (Encolado local ✓)').waitFor({ timeout: 10000 });
      assert.equal(sql(bd, "SELECT estado FROM Sync_Outbox WHERE entidad = 'abono_credito'"), 'pendiente');
      assert.equal(sql(bd, "SELECT monto_adeudado FROM Cuentas_Por_Cobrar WHERE id = 'e2e-cxc-1'"), '5.0');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('cuentas por cobrar contra la nube: deudores traídos, abonos enviados al momento, gaveta, abono global y sin conexión', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
    let terminal;
    let nav;
    try {
      terminal = await iniciarTerminal({
        entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY,
          TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'caja' },
      });
      nav = await abrirNavegador({ ancho: 1024, alto: 768 });
      const { pagina } = nav;
      const bd = await abrirMostrador(pagina, terminal, `
UPDATE Configuracion_Local SET empresa_id = '${EMPRESA}', tasa_bcv_nube = ${TASA}, puntos_ajuste = 0,
  impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', copias_recibo = 1 WHERE id = 1;`);
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_deudas', 'true'));
      const sesion = await rest(nube, 'POST', '/auth/v1/token?grant_type=password',
        { email: nube.DEMO_CORREO, password: nube.DEMO_CONTRASENA });
      const token = sesion.access_token;
      await pagina.evaluate(async ([t, s]) => { await window.tarvo.App.UpdateConfig(0, '', t, s); }, [token, SEDE]);

      // Opening the screen starts the first pull of the branch's debts.
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cuentas por Cobrar' }).click();
      await hasta(() => sql(bd, "SELECT count(*) FROM Cuentas_Por_Cobrar WHERE estado = 'pendiente'") === '4', 'las deudas de la nube');
      await pagina.getByRole('button', { name: 'Actualizar Nube' }).click();
      await pagina.getByText('Deudas de la sede actualizadas desde la nube (3 clientes con saldo pendiente).').waitFor({ timeout: 10000 });
      const deudores = pagina.getByRole('region', { name: 'Clientes con deuda' });
      for (const nombre of [/EVENTOS CARACAS/i, /MARÍA FERNÁNDEZ/i, /CARLOS MENDOZA/i])
        await deudores.getByRole('button', { name: nombre }).waitFor();

      // Part of F-000090 in bolívares: the notice, the receipt, the cloud's balance, the row sent.
      await deudores.getByRole('button', { name: /MARÍA FERNÁNDEZ/i }).click();
      const tabla = pagina.getByRole('region', { name: 'Facturas del cliente' });
      const fila = (doc) => tabla.getByRole('row').filter({ hasText: doc });
      await fila('F-000090').getByRole('button', { name: 'Cobrar' }).click();
      const dialogo = pagina.getByRole('dialog');
      await dialogo.getByRole('button', { name: 'Monto en Bs' }).click();
      await dialogo.getByLabel('Monto a Cobrar (Bs)').fill(String(10 * TASA));
      await dialogo.getByText(/Restará: 20,00/).waitFor();
      await dialogo.getByRole('combobox', { name: 'Método de Pago Recibido' }).selectOption('Pago Móvil');
      await dialogo.getByRole('button', { name: 'Abonar $10,00' }).click();
      await pagina.getByText('Abono de $10,00 USD aplicado. Resta en factura: $20,00 USD (Encolado local ✓)').waitFor({ timeout: 10000 });
      await hasta(() => crudos(captura).length === 1, 'el comprobante');
      assert.ok(crudos(captura)[0].includes('F-000090'), 'el comprobante no nombra la factura');
      await hasta(async () => (await saldoNube(nube, token, 'F-000090')) === 20, 'el saldo de la nube rebajado');
      await hasta(() => filasAbono(bd) === 'enviado', "la fila de la cola 'enviado'");

      // Cash dollars on F-000093 without a receipt: only the drawer's pulse.
      await fila('F-000093').getByRole('button', { name: 'Cobrar' }).click();
      await dialogo.getByLabel('Monto a Cobrar (USD)').fill('2.5');
      await dialogo.getByRole('combobox', { name: 'Método de Pago Recibido' }).selectOption('Efectivo USD');
      await dialogo.getByRole('checkbox', { name: 'Imprimir comprobante térmico' }).uncheck();
      await dialogo.getByRole('button', { name: 'Abonar $2,50' }).click();
      await pagina.getByText('Abono de $2,50 USD aplicado. Resta en factura: $10,00 USD (Encolado local ✓)').waitFor({ timeout: 10000 });
      await hasta(() => crudos(captura).length === 2, 'el pulso de la gaveta');
      assert.equal(crudos(captura)[1], PULSO);
      await hasta(async () => (await saldoNube(nube, token, 'F-000093')) === 10, 'el saldo de la nube de F-000093');

      // The rest of both, spread oldest first.
      await tabla.getByRole('button', { name: 'Abono Global Cliente' }).click();
      await dialogo.getByRole('button', { name: 'Saldar 100%' }).first().click();
      await dialogo.getByRole('combobox', { name: 'Método de Pago Recibido' }).selectOption('Zelle');
      await dialogo.getByRole('button', { name: 'Saldar 100%' }).last().click();
      await pagina.getByText('Abono global de $30,00 USD aplicado a 2 factura(s) de María Fernández. Saldo restante: $0,00 USD.').waitFor({ timeout: 10000 });
      await hasta(async () => (await saldoNube(nube, token, 'F-000090')) === 0 && (await saldoNube(nube, token, 'F-000093')) === 0,
        'las dos facturas saldadas en la nube');
      await hasta(() => filasAbono(bd) === 'enviado|enviado|enviado|enviado', 'las cuatro filas enviadas');
      assert.equal(await deudores.getByRole('button', { name: /MARÍA FERNÁNDEZ/i }).count(), 0);

      // The cloud down: the payment stands locally and waits in the outbox.
      nube.cerrar();
      await deudores.getByRole('button', { name: /EVENTOS CARACAS/i }).click();
      await fila('F-000091').getByRole('button', { name: 'Cobrar' }).click();
      await dialogo.getByLabel('Monto a Cobrar (USD)').fill('5');
      await dialogo.getByRole('combobox', { name: 'Método de Pago Recibido' }).selectOption('Zelle');
      await dialogo.getByRole('button', { name: 'Abonar $5,00' }).click();
      await pagina.getByText('Abono de $5,00 USD aplicado. Resta en factura: $40,00 USD (Encolado local ✓)').waitFor({ timeout: 10000 });
      await hasta(() => (terminal.errores() + terminal.salida()).includes('[Deudas] Abono guardado localmente, pendiente en Sync_Outbox'),
        'el envío fallido', 200);
      assert.equal(filasAbono(bd).split('|').at(-1), 'pendiente');
      assert.equal(sql(bd, `SELECT monto_adeudado FROM Cuentas_Por_Cobrar WHERE factura_nube_id = '${factura('F-000091')}'`), '40.0');
    } finally {
      nube.cerrar();
      await nav?.cerrar();
      await terminal?.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
