// Receipts and pre-bills from the real terminal to a raw queue of the
// tests' own print scheduler: the counter's pre-bill button, then the
// history's reprint as ESC/POS and as a drawn page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { iniciarProgramadorCups } from '../cups.mjs';
import { ARTEFACTOS, abrirConBase, abrirNavegador, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { omitir } from '../omitir.mjs';


function hoyEnCaracas() {
  const d = new Date(Date.now() - 4 * 3600 * 1000);
  return `${d.toISOString().slice(0, 10)}T00:05:00-04:00`;
}

const siembra = (hoy) => `
INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES
  ('e2e-arepa', 'Arepa Reina', 4, 1), ('e2e-cafe', 'Café Negro', 1.5, 1);
INSERT INTO Pedidos (id, usuario_id, nombre_eventual, total, tasa_bcv, propina, tipo, estado, fecha_creacion, fecha_cierre)
  VALUES ('e2erec01-0001', 'e2e-cajera', 'Cliente Local', 9.5, 40, 0, 'venta', 'pagado', '${hoy}', '${hoy}');
INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('e2e-pg1', 'e2erec01-0001', 'Efectivo USD', 10);
INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) VALUES
  ('e2e-d1', 'e2erec01-0001', 'e2e-arepa', 'Arepa Reina', 2, 4), ('e2e-d2', 'e2erec01-0001', 'e2e-cafe', 'Café Negro', 1, 1.5);
UPDATE Configuracion_Local SET tasa_bcv_nube = 40, impresora_recibo = 'Caja-Recibos', tipo_impresora_recibo = 'escpos',
  copias_recibo = 1, recibo_moneda = 'ambos', nombre_empresa = 'Bodega E2E', recibo_nombre = 1 WHERE id = 1;
`;

// Waits until the queue's printer has taken `n` documents.
async function esperarTrabajos(impresora, n) {
  for (let i = 0; i < 300 && impresora.trabajos.length < n; i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal(impresora.trabajos.length, n, `la impresora recibió ${impresora.trabajos.length} de ${n} documentos`);
  return impresora.trabajos[n - 1];
}

export default function ({ prueba }) {
  prueba('recibos: el mostrador imprime la precuenta y el historial reimprime en ESC/POS y dibujado', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const cups = await iniciarProgramadorCups();
    let terminal;
    let nav;
    try {
      const caja = await cups.agregarCola('Caja-Recibos');
      terminal = await iniciarTerminal({ entorno: { CUPS_SERVER: cups.socket } });
      nav = await abrirNavegador({ ancho: 1366, alto: 900 });
      const { pagina } = nav;
      const bd = await abrirConBase(pagina, terminal);
      sql(bd, siembra(hoyEnCaracas()));
      // The tour's invitation would stand over the cart.
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
      await entrarAlMarco(pagina, terminal);

      // The counter's pre-bill button.
      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      await catalogo.getByRole('button', { name: 'Arepa Reina' }).click({ timeout: 10000 });
      await catalogo.getByRole('button', { name: 'Café Negro' }).click();
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      await carrito.getByRole('button', { name: 'Precuenta' }).click();
      const precuenta = (await esperarTrabajos(caja, 1)).toString('latin1');
      for (const t of ['PRECUENTA', 'AREPA REINA', 'CAFE NEGRO', 'Cajero:    CAJERA E2E\n'])
        assert.ok(precuenta.includes(t), `falta ${JSON.stringify(t)} en la precuenta`);

      // The history's reprint, to an ESC/POS printer.
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Historial de Ventas' }).click();
      await pagina.getByRole('heading', { name: 'Historial de Ventas', exact: true }).waitFor();
      const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
      if (await invitacion.isVisible()) await invitacion.click();
      const fila = pagina.getByRole('region', { name: 'Documentos' }).locator('tbody tr').filter({ hasText: 'Cliente Local' });
      await fila.waitFor({ timeout: 10000 });
      await fila.click();
      await pagina.getByText('Arepa Reina').first().waitFor();
      await pagina.getByRole('button', { name: 'Recibo' }).click();
      const ticket = (await esperarTrabajos(caja, 2)).toString('latin1');
      assert.ok(ticket.startsWith('\x1B@\x1C.\x1Bt\x02'), 'empieza con la inicialización');
      for (const t of ['RECIBO DE VENTA', 'No. Orden: E2EREC01\n', 'AREPA REINA', 'BODEGA E2E', 'METODOS DE PAGO:'])
        assert.ok(ticket.includes(t), `falta ${JSON.stringify(t)}`);
      assert.ok(ticket.endsWith('\x1DVA\x03'), 'termina con el corte');
      await pagina.getByText('Reimprimiendo recibo...').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-recibo-reimpreso.png') });

      // With the default type the page is drawn: the queue receives a PDF.
      sql(bd, "UPDATE Configuracion_Local SET tipo_impresora_recibo = 'windows' WHERE id = 1");
      await pagina.getByRole('button', { name: 'Recibo' }).click();
      const pdf = await esperarTrabajos(caja, 3);
      assert.equal(pdf.subarray(0, 5).toString('latin1'), '%PDF-');
      if (existsSync('/usr/bin/pdftoppm')) {
        const tmp = mkdtempSync(path.join(tmpdir(), 'tarvo-recibo-'));
        try {
          writeFileSync(path.join(tmp, 'recibo.pdf'), pdf);
          execFileSync('/usr/bin/pdftoppm', ['-png', '-r', '150', '-singlefile', path.join(tmp, 'recibo.pdf'),
            path.join(ARTEFACTOS, 'e2e-recibo-dibujado')]);
        } finally {
          rmSync(tmp, { recursive: true, force: true });
        }
      }
    } finally {
      await nav?.cerrar();
      await terminal?.cerrar();
      await cups.cerrar();
    }
  });
}
