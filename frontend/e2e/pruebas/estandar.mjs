// The standard cashier layout in the real executable: the mode chosen in the
// appearance settings, a sale made by keyboard alone (a quantity prefix and
// part of a name, F4, F2 with the manager's PIN, F10 and Enter), the split
// dragged and found again after a reload, photographed at two splits and in
// a dark and a light theme; the guided tour on the layout's own parts.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, abrirConBase, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { aprobarComoGerente, sembrarGerente } from './admin.mjs';
import { omitir } from '../omitir.mjs';
import { quieta } from '../quieta.mjs';

const CLAVE_DIVISION = 'tarvo_pos_modo_estandar_split_pct';

const SIEMBRA = `
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo) VALUES
  ('e2e-cafe', 'Café Negro', '7591000000017', 1.5, 1),
  ('e2e-queso', 'Queso Blanco', '12345', 8, 1),
  ('e2e-jugo', 'Jugo de Naranja', '7592', 2.5, 1);
UPDATE Configuracion_Local SET tasa_bcv_nube = 40 WHERE id = 1;
`;


export default function ({ prueba }) {
  prueba('el diseño estándar vende solo con el teclado y recuerda su división', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador({ ancho: 1366, alto: 860 });
    try {
      const { pagina } = nav;
      const bd = await abrirConBase(pagina, terminal);
      sql(bd, SIEMBRA);
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
      await entrarAlMarco(pagina, terminal);
      assert.ok(sembrarGerente(terminal), 'sin tabla de usuarios donde sembrar un gerente');

      // The mode, in the appearance settings.
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Configuraciones' }).click();
      assert.ok(await aprobarComoGerente(pagina), 'sin diálogo de PIN de gerente');
      const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
      await ventana.getByRole('button', { name: 'Estilo y Apariencia' }).click();
      await ventana.getByLabel('Modo de interfaz').selectOption('estandar');
      await ventana.getByRole('button', { name: 'Guardar Cambios' }).click();
      await pagina.waitForFunction(() => window.tarvo.App.GetConfig().then((c) => c.diseno === 'estandar'), null, { timeout: 10000 });
      await ventana.getByRole('button', { name: 'Cerrar' }).click();
      await ventana.waitFor({ state: 'detached' });

      const busqueda = pagina.getByPlaceholder('Buscar producto por nombre o escanear código de barras...');
      await busqueda.waitFor({ timeout: 10000 });
      const filas = pagina.getByRole('table', { name: 'Líneas de la orden' }).locator('tbody tr');
      const sugerencias = pagina.getByRole('listbox', { name: 'Sugerencias' });

      // Typed from anywhere: the first key takes the search.
      await pagina.locator('body').click({ position: { x: 5, y: 300 } });
      await pagina.keyboard.type('2x ques', { delay: 30 });
      assert.equal(await busqueda.inputValue(), '2x ques');
      await sugerencias.getByRole('option', { selected: true }).filter({ hasText: 'Queso Blanco' }).waitFor();
      await pagina.keyboard.press('Enter');
      await filas.filter({ hasText: 'Queso Blanco' }).waitFor();
      assert.equal(await filas.nth(0).getByTestId('cantidad-linea').textContent(), '2');
      await pagina.keyboard.type('negro', { delay: 30 });
      await sugerencias.getByRole('option', { selected: true }).filter({ hasText: 'Café Negro' }).waitFor();
      await pagina.keyboard.press('Enter');
      await filas.filter({ hasText: 'Café Negro' }).waitFor();

      // F4 on the selected (last) line.
      await pagina.keyboard.press('F4');
      const cantidad = pagina.getByRole('dialog', { name: 'Cambiar Cantidad' });
      await cantidad.waitFor();
      await pagina.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Cantidad');
      await pagina.keyboard.type('3');
      await pagina.keyboard.press('Enter');
      await cantidad.waitFor({ state: 'detached' });
      assert.equal(await filas.nth(1).getByTestId('cantidad-linea').textContent(), '3');
      await pagina.waitForFunction(() => document.activeElement?.placeholder?.startsWith('Buscar producto por nombre'));

      // F2: one approval, the selected line's discount.
      await pagina.keyboard.press('F2');
      assert.ok(await aprobarComoGerente(pagina), 'sin diálogo de PIN de gerente');
      const descuento = pagina.getByRole('dialog', { name: 'Aplicar Descuento' });
      await descuento.waitFor();
      assert.equal(await pagina.getByPlaceholder('••••').count(), 0);
      await pagina.keyboard.type('10');
      await pagina.keyboard.press('Enter');
      await descuento.waitFor({ state: 'detached' });
      await filas.nth(1).getByText('Desc: -$0,45 (10%)').waitFor();
      assert.equal(await pagina.getByTestId('total-usd').textContent(), '$20,05');
      assert.equal(await pagina.getByTestId('total-bs').textContent(), '= Bs 802,00');
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-estandar-oscuro.png') });

      // F10, then Enter on the checkout's main button.
      await pagina.keyboard.press('F10');
      const cobro = pagina.getByRole('dialog', { name: 'Cobrar Factura' });
      await cobro.waitFor({ timeout: 10000 });
      // F10 comes with no method chosen; the terminal's first one.
      await cobro.getByRole('combobox', { name: 'Método de pago' }).selectOption({ index: 1 });
      await cobro.getByRole('button', { name: 'Cobrar' }).focus();
      await pagina.keyboard.press('Enter');
      const acciones = pagina.getByRole('dialog', { name: 'Acciones de Venta' });
      await acciones.waitFor({ timeout: 10000 });
      await acciones.getByRole('button', { name: 'Hecho (Finalizar)' }).focus();
      await pagina.keyboard.press('Enter');
      await acciones.waitFor({ state: 'detached' });
      await pagina.getByText('No hay artículos').waitFor();
      const id = sql(bd, "SELECT id FROM Pedidos WHERE estado = 'cobrado'");
      assert.ok(id, 'la venta no quedó cobrada');
      assert.equal(sql(bd, `SELECT group_concat(nombre_producto || ' x' || cantidad, '; ') FROM (SELECT * FROM Detalles_Pedido WHERE pedido_id = '${id}' ORDER BY nombre_producto)`),
        'Café Negro x3.0; Queso Blanco x2.0');

      // The split dragged to 45 % of the layout, then the page reloaded.
      await pagina.keyboard.type('jugo');
      await sugerencias.getByRole('option', { selected: true }).filter({ hasText: 'Jugo de Naranja' }).waitFor();
      await pagina.keyboard.press('Enter');
      await filas.filter({ hasText: 'Jugo de Naranja' }).waitFor();
      const layout = await pagina.getByTestId('modo-estandar').boundingBox();
      const divisor = await pagina.getByRole('separator').boundingBox();
      await pagina.mouse.move(divisor.x + divisor.width / 2, divisor.y + 200);
      await pagina.mouse.down();
      await pagina.mouse.move(layout.x + layout.width * 0.45, divisor.y + 220, { steps: 5 });
      await pagina.mouse.up();
      const guardada = await pagina.evaluate((k) => localStorage.getItem(k), CLAVE_DIVISION);
      assert.ok(Math.abs(Number(guardada) - 45) < 0.2, `división guardada ${guardada}`);
      assert.match(guardada, /^\d+(\.\d)?$/);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-estandar-division.png') });

      await pagina.reload();
      await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click({ timeout: 10000 });
      await pagina.getByPlaceholder('****').fill('1357');
      await pagina.getByPlaceholder('****').press('Enter');
      const orden = pagina.getByRole('region', { name: 'Orden' });
      await orden.waitFor({ timeout: 10000 });
      assert.equal(await orden.evaluate((el) => el.style.width), `${guardada}%`);

      // The light theme from the header.
      await pagina.getByTitle(/^Tema visual:/).click();
      await pagina.getByRole('menu', { name: 'Esquema de Colores' }).getByRole('menuitemradio', { name: 'Luz Tarvo (Claro)' }).click();
      await pagina.getByTestId('modo-estandar').and(pagina.locator('[data-paleta="claro"]')).waitFor();
      await pagina.keyboard.type('2*jugo');
      await sugerencias.getByRole('option', { selected: true }).filter({ hasText: 'Jugo de Naranja' }).waitFor();
      await pagina.keyboard.press('Enter');
      await filas.filter({ hasText: 'Jugo de Naranja' }).waitFor();
      await pagina.keyboard.type('cafe');
      await sugerencias.waitFor();
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-estandar-claro.png') });

      // F1: the counter's tour walks this layout's own search, search kinds and totals.
      await pagina.keyboard.press('Escape');
      await sugerencias.waitFor({ state: 'detached' });
      await pagina.keyboard.press('F1');
      const guia = pagina.getByRole('dialog', { name: 'Guía interactiva' });
      const rodea = async (objetivo) => {
        await quieta(pagina);
        const a = await pagina.getByTestId('anillo-guia').boundingBox();
        const b = await objetivo.boundingBox();
        assert.ok(Math.abs(a.x - (b.x - 4)) < 2 && Math.abs(a.width - (b.width + 8)) < 2 && Math.abs(a.height - (b.height + 8)) < 2,
          `anillo ${JSON.stringify(a)} lejos de ${JSON.stringify(b)}`);
      };
      await guia.getByText('Buscador y Escáner Láser (F3)').waitFor();
      await rodea(busqueda);
      await guia.getByRole('button', { name: 'Siguiente' }).click();
      await guia.getByText('Catálogo Táctil y Modificadores').waitFor();
      await rodea(pagina.locator('[data-tour="pos-categorias"]').filter({ has: pagina.getByTitle('Todos los productos (*)') }));
      await guia.getByRole('button', { name: 'Siguiente' }).click();
      await guia.getByText('Orden y Cobro Multimoneda').waitFor();
      await rodea(pagina.locator('[data-tour="pos-carrito-panel"]').filter({ hasText: 'Artículos en orden:' }));
      await guia.getByRole('button', { name: 'Entendido' }).click();
      await guia.waitFor({ state: 'detached' });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
