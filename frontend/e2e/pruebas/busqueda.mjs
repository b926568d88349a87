// The F3 search and the 2x1 cocktail promotion in the real executable: a
// typed query added with Enter, a weighed label through F3, and the
// promotion product opening its dialog, two drinks confirmed and the line
// finished as a cash sale, stored under the catalogue's promotion product.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, abrirConBase, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { omitir } from '../omitir.mjs';


const SIEMBRA = `
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo, grupo_similar, notas_preparacion) VALUES
  ('e2e-cafe', 'Café Negro', '7591000000017', 1.5, 1, 'Cafés', '["Sin azúcar"]'),
  ('e2e-marron', 'Café Marrón', '7591000000024', 1.8, 1, 'Cafés', NULL),
  ('e2e-queso', 'Queso Blanco', '12345', 8, 1, '', NULL),
  ('e2e-daiquiri', 'Daiquiri', '9001', 6.5, 1, '', NULL),
  ('e2e-margarita', 'Margarita Blue', '9002', 8, 1, '', NULL),
  ('e2e-mojito-g', 'Mojito Cubano Grande', '9003', 9, 1, '', NULL),
  ('e2e-promo', 'Promo Cócteles 2x1', '9000', 7, 1, '', NULL);
UPDATE Configuracion_Local SET tasa_bcv_nube = 40 WHERE id = 1;
`;

export default function ({ prueba }) {
  prueba('busca con F3, agrega un pesado y vende la promo 2x1 de cócteles', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      const bd = await abrirConBase(pagina, terminal);
      sql(bd, SIEMBRA);
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
      await entrarAlMarco(pagina, terminal);

      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      const lineas = carrito.getByRole('list', { name: 'Líneas del carrito' });
      await catalogo.getByRole('button', { name: 'Café Negro' }).waitFor({ timeout: 10000 });

      // F3, a query typed and Enter.
      const busqueda = pagina.getByRole('dialog', { name: 'Búsqueda de Productos' });
      const consulta = busqueda.getByRole('textbox', { name: 'Buscar producto' });
      await pagina.keyboard.press('F3');
      await busqueda.waitFor();
      await consulta.pressSequentially('marron', { delay: 20 });
      await busqueda.getByRole('option', { selected: true }).filter({ hasText: 'Café Marrón' }).waitFor();
      const panel = busqueda.getByRole('complementary', { name: 'Producto seleccionado' });
      await panel.getByText('Productos Similares / Alternativas (1)').waitFor();
      await panel.getByText('/ Bs 72,00').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-busqueda.png') });
      await consulta.press('Enter');
      await busqueda.waitFor({ state: 'detached' });
      await lineas.getByText('Café Marrón').waitFor();

      // A weighed label through F3: 1.25 kg of the cheese.
      await pagina.getByRole('button', { name: 'F3 Buscar' }).click();
      await consulta.waitFor();
      await consulta.fill('2012345012500');
      await consulta.press('Enter');
      await busqueda.waitFor({ state: 'detached' });
      const queso = lineas.getByRole('listitem').filter({ hasText: 'Queso Blanco' });
      assert.equal(await queso.getByTestId('cantidad-linea').textContent(), '1.25');

      // The two lines leave; the promotion is sold alone.
      for (const nombre of ['Café Marrón', 'Queso Blanco']) {
        await lineas.getByRole('listitem').filter({ hasText: nombre }).getByRole('button', { name: 'Eliminar ítem' }).click();
      }
      await carrito.getByText('No hay artículos').waitFor();

      await catalogo.getByRole('button', { name: 'Promo Cócteles 2x1' }).click();
      const promo = pagina.getByRole('dialog', { name: /Promo Cócteles 2x1/ });
      await promo.waitFor();
      const cocteles = promo.getByRole('list', { name: 'Cócteles' });
      assert.equal(await cocteles.getByRole('listitem').count(), 2, 'el Mojito Grande no se ofrece');
      await promo.getByRole('button', { name: 'Sumar Daiquiri' }).click();
      await promo.getByRole('button', { name: 'Sumar Margarita Blue' }).click();
      await promo.getByText('¡Ahorras $6,50!').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-promo-2x1.png') });
      await promo.getByRole('button', { name: 'Confirmar Promo 2x1 ($8,00 / Bs 320,00)' }).click();
      await promo.waitFor({ state: 'detached' });
      await pagina.getByText('Promo 2x1 Cócteles agregada a la orden').waitFor();
      const nombreLinea = 'Promo Cócteles 2x1 (1x Daiquiri + 1x Margarita Blue)';
      await lineas.getByText(nombreLinea).waitFor();
      assert.equal(await carrito.getByTestId('total-usd').textContent(), '8,00 USD');

      // The cart's lines as the page sends them (the pre-bill hands them
      // over), finished as a cash sale.
      await pagina.evaluate(() => {
        const app = window.tarvo.App;
        const original = app.ImprimirPrecuenta;
        app.ImprimirPrecuenta = (...a) => { window.__lineasPrecuenta = a[4]; return original(...a); };
      });
      await carrito.getByRole('button', { name: 'Precuenta' }).click();
      await pagina.waitForFunction(() => Array.isArray(window.__lineasPrecuenta), null, { timeout: 10000 });
      sql(bd, "INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('e2e-cajera', 'Cajera E2E', 'cajero')");
      const pedido = await pagina.evaluate(() => window.tarvo.App.FinalizarVenta(
        '', 'sede-local', 'e2e-cajera', '', '', '', '', '', window.__lineasPrecuenta,
        [{ tipo_pago: 'Efectivo', monto: 8 }], 8, 8, 40, 0, 0,
      ));
      assert.ok(pedido, 'sin id de pedido');
      assert.equal(sql(bd, `SELECT producto_id || '|' || nombre_producto || '|' || precio_unitario || '|' || cantidad FROM Detalles_Pedido WHERE pedido_id = '${pedido}'`),
        `e2e-promo|${nombreLinea}|8.0|1.0`);
      assert.equal(sql(bd, `SELECT group_concat(tipo_pago || ':' || monto) FROM Pagos_Pedido WHERE pedido_id = '${pedido}'`), 'Efectivo:8.0');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
