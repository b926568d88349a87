// The sale counter in the real executable on a database seeded with the
// sqlite3 command line: search and Enter, a scanner burst and a weighed
// label, a customer chosen by name, a line discount approved by the
// manager's PIN, and the totals in dollars and bolívares.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal } from '../terminal.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { omitir } from '../omitir.mjs';


const SIEMBRA = `
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo) VALUES
  ('e2e-cafe', 'Café Negro', '7591000000017', 1.5, 1),
  ('e2e-queso', 'Queso Blanco', '12345', 8, 1),
  ('e2e-jugo', 'Jugo de Naranja', '7592', 2.5, 1);
INSERT INTO Clientes (id, nombre, rif_cedula, telefono) VALUES ('e2e-cli', 'Mariela Rondón', 'V-12345678', '0414-5550000');
INSERT INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('e2e-gerente', 'Gerente E2E', '2468', 'GERENTE');
UPDATE Configuracion_Local SET tasa_bcv_nube = 40 WHERE id = 1;
`;

async function tema(pagina, nombre, id) {
  await pagina.getByTitle(/^Tema visual:/).click();
  await pagina.getByRole('menu', { name: 'Esquema de Colores' }).getByRole('menuitemradio', { name: nombre }).click();
  await pagina.getByTitle(`Tema visual: ${id}`).waitFor();
}

export default function ({ prueba }) {
  prueba('vende en el mostrador: búsqueda, escáner, pesado, cliente, descuento con PIN y totales', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await abrirMostrador(pagina, terminal, SIEMBRA);

      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      const lineas = carrito.getByRole('list', { name: 'Líneas del carrito' });
      await catalogo.getByRole('button', { name: 'Café Negro' }).waitFor({ timeout: 10000 });

      // Typed into the grid's search and added with Enter.
      const buscador = pagina.getByPlaceholder('Buscar producto o escanear...');
      await buscador.fill('jugo');
      await buscador.press('Enter');
      await lineas.getByText('Jugo de Naranja').waitFor();
      assert.equal(await buscador.inputValue(), '');

      // A scanner burst with the focus outside any field, then a weighed label.
      await buscador.blur();
      await pagina.keyboard.type('7591000000017', { delay: 5 });
      await pagina.keyboard.press('Enter');
      await lineas.getByText('Café Negro').waitFor();
      await buscador.blur();
      await pagina.keyboard.type('2012345012500', { delay: 5 });
      await pagina.keyboard.press('Enter');
      const queso = lineas.getByRole('listitem').filter({ hasText: 'Queso Blanco' });
      await queso.waitFor();
      assert.equal(await queso.getByTestId('cantidad-linea').textContent(), '1.25');

      // A customer chosen by name, typed right after the scan.
      await carrito.getByPlaceholder('Nombre y Apellido del Cliente...').pressSequentially('Mari', { delay: 20 });
      await carrito.getByRole('option', { name: /Mariela Rondón/ }).click();
      await carrito.getByText('CI: V-12345678').waitFor();
      assert.equal(await buscador.inputValue(), '', 'el nombre del cliente se escribió en la búsqueda');

      // 10 % off the cheese line, with the manager's PIN.
      await queso.getByRole('button', { name: 'Aplicar descuento a este producto' }).click();
      const pin = pagina.getByLabel('PIN de gerente');
      await pin.fill('2468');
      await pin.press('Enter');
      const dialogo = pagina.getByRole('dialog', { name: 'Aplicar Descuento' });
      await dialogo.getByPlaceholder('0').fill('10');
      await dialogo.getByPlaceholder('0').press('Enter');
      await dialogo.waitFor({ state: 'detached' });
      assert.equal(await queso.getByTestId('importe-linea').textContent(), '9,00');

      // 2.50 + 1.50 + 10.00 − 1.00 at 40 Bs.
      assert.equal(await carrito.getByTestId('total-usd').textContent(), '13,00 USD');
      assert.equal(await carrito.getByTestId('total-bs').textContent(), 'Bs 520,00');
      await carrito.getByText('-$1,00 Desc.').waitFor();

      await tema(pagina, 'Luz Tarvo (Claro)', 'claro');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mostrador-claro.png') });
      await tema(pagina, 'Obsidian (Oscuro)', 'oscuro');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mostrador-oscuro.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
