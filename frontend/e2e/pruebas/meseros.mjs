// The till's waiters and the line-note dialog in the real executable: two
// waiters created through the page's bridge and listed, the second call in
// other letter case finding the first; a line's note written from the
// product's presets and "Para llevar", confirmed with Ctrl+Enter, in a light
// and a dark theme.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { omitir } from '../omitir.mjs';


const SIEMBRA = `
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo, notas_preparacion) VALUES
  ('e2e-pizza', 'Pizza Margarita', '7001', 12.5, 1, '["Sin cebolla", "Bien cocida"]'),
  ('e2e-jugo', 'Jugo Natural', '7002', 3, 1, 'Sin hielo, Poca azúcar');
INSERT INTO Usuarios (id, nombre, rol) VALUES ('e2e-carla', 'Carla', 'CAJERO');
UPDATE Configuracion_Local SET tasa_bcv_nube = 40, sede_id = 'sede-e2e' WHERE id = 1;
`;

async function tema(pagina, nombre, id) {
  await pagina.getByTitle(/^Tema visual:/).click();
  await pagina.getByRole('menu', { name: 'Esquema de Colores' }).getByRole('menuitemradio', { name: nombre }).click();
  await pagina.getByTitle(`Tema visual: ${id}`).waitFor();
}

export default function ({ prueba }) {
  prueba('crea meseros por el puente, los lista, y no convierte a una cajera', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      const bd = await abrirMostrador(pagina, terminal, SIEMBRA);
      const llamar = (op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);
      const luis = await llamar('CrearMesero', '  Luis  ');
      assert.match(luis, /^mesero-local-[0-9a-f-]{36}$/);
      assert.equal(await llamar('CrearMesero', 'LUIS'), luis);
      await llamar('CrearMesero', 'Doña María');
      assert.equal(await llamar('CrearMesero', 'carla'), 'e2e-carla');
      assert.deepEqual(await llamar('ObtenerMeseros'), ['Doña María', 'Luis']);
      assert.equal(sql(bd, `SELECT nombre || '|' || rol || '|' || sede_id || '|' || IFNULL(pin_hash, '-') FROM Usuarios WHERE id = '${luis}'`), 'Luis|mesero|sede-e2e|-');
      assert.equal(sql(bd, "SELECT rol FROM Usuarios WHERE id = 'e2e-carla'"), 'CAJERO');
      const vacio = await pagina.evaluate(() => window.tarvo.App.CrearMesero('   ').then(() => 'sin error', (e) => String(e?.message ?? e)));
      assert.match(vacio, /el nombre del mesero no puede estar vacío/);
      await llamar('EliminarMesero', 'luis');
      assert.deepEqual(await llamar('ObtenerMeseros'), ['Doña María']);
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('escribe la nota de una línea con sus comentarios y "Para llevar", y confirma con Ctrl+Enter', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await abrirMostrador(pagina, terminal, SIEMBRA);
      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      const lineas = pagina.getByRole('complementary', { name: 'Carrito' }).getByRole('list', { name: 'Líneas del carrito' });
      // The till starts dark: the first screenshot is the light one.
      await tema(pagina, 'Luz Tarvo (Claro)', 'claro');
      await catalogo.getByRole('button', { name: 'Pizza Margarita' }).click();
      const linea = lineas.getByRole('listitem').filter({ hasText: 'Pizza Margarita' });
      await linea.getByRole('button', { name: 'Agregar o editar nota del producto' }).click();
      const dialogo = pagina.getByRole('dialog', { name: 'Nota: Pizza Margarita' });
      await dialogo.getByText('Comentarios predeterminados del producto:').waitFor();
      const nota = dialogo.getByRole('textbox', { name: 'Nota' });
      await nota.fill('');
      await dialogo.getByRole('button', { name: 'Bien cocida' }).click();
      await dialogo.getByRole('button', { name: 'Para llevar' }).click();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-nota-linea-claro.png') });
      await nota.press('Control+Enter');
      await dialogo.waitFor({ state: 'detached' });
      await linea.getByText(/Bien cocida\s*(·\s*)?Para llevar/).waitFor();

      await tema(pagina, 'Obsidian (Oscuro)', 'oscuro');
      await linea.getByRole('button', { name: 'Agregar o editar nota del producto' }).click();
      await dialogo.getByRole('button', { name: '+ Seleccionar todas' }).click();
      assert.equal(await nota.inputValue(), 'Bien cocida\nPara llevar\nSin cebolla');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-nota-linea-oscuro.png') });
      await dialogo.getByRole('button', { name: 'Cancelar' }).click();
      await dialogo.waitFor({ state: 'detached' });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
