// The cash count in the real terminal against the cloud stand-in's demo
// seed: this till's sales beside the branch's other tills and its expense,
// a new sale reaching its card within one refresh, an invoice written into
// the cloud reaching it live, the count saved and its closing in the
// history beside the branch's other closings, and this till's own figures
// once the cloud is gone.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, buscarBaseDatos, guardarEnlace, iniciarTerminal, sqlite } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { omitir } from '../omitir.mjs';
import { esperarCrudos } from '../captura.mjs';

const SEMILLA = path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json');
const HORA = 3600 * 1000;
const dosCifras = (n) => String(n).padStart(2, '0');
const fechaUTC = (ms) => new Date(ms).toISOString().slice(0, 10);

// The seed's relative stamps as the stand-in reads them at its start.
function instante(valor, arranque) {
  const m = /^@(hoy|ayer|jornada)(?: (\d\d:\d\d))?$/.exec(valor ?? '');
  if (!m) return Date.parse(valor);
  const base = new Date(arranque);
  let fecha = `${base.getFullYear()}-${dosCifras(base.getMonth() + 1)}-${dosCifras(base.getDate())}`;
  if (m[1] === 'ayer') fecha = fechaUTC(Date.parse(`${fecha}T12:00:00Z`) - 24 * HORA);
  if (m[1] === 'jornada') fecha = fechaUTC(arranque - 10 * HORA);
  return Date.parse(`${fecha}T${m[2] ?? '00:00'}:00-04:00`);
}

// What the seed puts in the branch's business day, per payment method.
function nubeDelDia(demo, sede, arranque) {
  const dia = fechaUTC(arranque - 10 * HORA);
  const desde = Date.parse(`${dia}T00:00:00-04:00`);
  const hasta = desde + 30 * HORA;
  const porMetodo = {};
  const facturas = new Map(demo.ventas_facturas
    .filter((f) => f.sede_id === sede && f.estado_activo && !f.cierre_caja_id)
    .filter((f) => { const t = instante(f.fecha_venta, arranque); return t >= desde && t <= hasta; })
    .map((f) => [f.id, f]));
  for (const p of demo.ventas_pagos) {
    if (facturas.has(p.factura_id)) porMetodo[p.tipo_pago] = (porMetodo[p.tipo_pago] ?? 0) + p.monto;
  }
  const gastos = demo.gastos_sede.filter((g) => g.sede_id === sede && (g.fecha === '@jornada' || g.fecha === dia) && !g.cierre_caja_id)
    .reduce((a, g) => a + g.monto_usd, 0);
  return { porMetodo, gastos };
}

const tarjeta = (pagina, id) => pagina.getByRole('region', { name: id, exact: true });
const sistema = (pagina, id) => tarjeta(pagina, id).getByText(/^Sistema: /);
const dinero = (n) => n.toLocaleString('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

async function abrirCierre(pagina) {
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cierre de Caja' }).click();
  await pagina.getByRole('heading', { name: 'Cierre de Caja' }).waitFor({ timeout: 20000 });
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  if (await invitacion.isVisible().catch(() => false)) await invitacion.click();
}

export default function ({ prueba }) {
  prueba('cierre de caja: esta caja y las otras de la sede, el gasto, el refresco y lo local sin nube', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    // This till's sales stay out of the cloud, so each figure is known.
    const arranque = Date.now();
    const nube = await iniciarNube({ fallas: ['POST /rest/v1/rpc/upsert_venta_pos=503'] });
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = JSON.parse(readFileSync(SEMILLA, 'utf8')).tablas;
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
      const vender = (pagos) => pagina.evaluate(async ([p, s]) => {
        const total = p.reduce((a, x) => a + x.monto, 0);
        const linea = [{ producto_id: 'e2e-p', nombre: 'Arepa', cantidad: 1, precio_unitario: total }];
        await window.tarvo.App.FinalizarVenta('', s, 'e2e-cajera', '', '', '', '', '', linea, p, total, total, 50, 0, 0);
      }, [pagos, sede]);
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
      const escribir = (tabla, fila) => fetch(`${nube.SUPABASE_URL}/rest/v1/${tabla}`, {
        method: 'POST',
        headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${sesion.access_token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify(fila),
      }).then((r) => assert.ok(r.ok, `${tabla}: ${r.status}`));
      const factura = `e2e-rt-${Date.now()}`;
      const zelleAntes = esperado('Zelle');
      await escribir('ventas_pagos', { id: `${factura}-p0`, factura_id: factura, tipo_pago: 'Zelle', monto: 12.5, tasa_cambio: 1 });
      await escribir('ventas_facturas', {
        id: factura, id_pos: '', empresa_id: demo.empresas[0].id, sede_id: sede, numero_documento: 'F-RT-1',
        fecha_venta: new Date().toISOString(), cliente_nombre: '', total: 12.5, descuento: 0, propina: 0, estado_activo: true,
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

      // A new count of the date starts from nothing; the next sales count anew.
      await pagina.getByRole('tab', { name: 'Arqueo Actual' }).click();
      await pie.getByText('$0,00', { exact: true }).waitFor();
      await vender([{ tipo_pago: 'Efectivo USD', monto: 7 }]);
      await vender([{ tipo_pago: 'Pago Móvil', monto: 3 }]);
      local['Efectivo USD'] = 7;
      local['Pago Móvil'] = 3;
      await sistema(pagina, 'Efectivo USD').filter({ hasText: `Sistema: $${dinero(esperado('Efectivo USD'))}` }).waitFor({ timeout: 12000 });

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
