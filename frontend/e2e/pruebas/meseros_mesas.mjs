// Waiters and the cart's removals on a table, on the real executable in
// capture mode: two waiters created from the cart (the typed name's "Guardar"
// and the new-waiter dialog), a line's note sent to the kitchen, one of three
// sent units cancelled with its reason and its ticket, and an unsent stored
// line removed without printing; the dialogs in a light and a dark theme.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal, sqlite } from '../terminal.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { documentosCapturados, esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const MOTIVO = 'El cliente ya no lo quiere';

const SIEMBRA = [
  "INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, activa) VALUES "
    + "('e2e-cocina', 'Cocina', 'Cocina', 'windows', 1), ('e2e-barra', 'Barra', 'Barra', 'windows', 1);",
  "INSERT INTO Categorias (id, nombre, estacion_id) VALUES ('e2e-platos', 'Platos', 'e2e-cocina'), ('e2e-bebidas', 'Bebidas', 'e2e-barra');",
  "INSERT INTO Productos (id, nombre, precio_venta, activo, categoria_id, notas_preparacion) VALUES "
    + "('e2e-pizza', 'Pizza', 12.5, 1, 'e2e-platos', '[\"Sin cebolla\", \"Bien cocida\"]'), "
    + "('e2e-jugo', 'Jugo', 3, 1, 'e2e-bebidas', 'Sin hielo, Poca azúcar');",
].join('\n');

async function tema(pagina, nombre, id) {
  await pagina.getByTitle(/^Tema visual:/).click();
  await pagina.getByRole('menu', { name: 'Esquema de Colores' }).getByRole('menuitemradio', { name: nombre }).click();
  await pagina.getByTitle(`Tema visual: ${id}`).waitFor();
}
const TEMAS = [['Luz Tarvo (Claro)', 'claro'], ['Obsidian (Oscuro)', 'oscuro']];

export default function ({ prueba }) {
  prueba('meseros creados desde el carrito, nota a cocina, cancelación de un enviado y quitar uno sin enviar', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-meseros-'));
    let terminal;
    let nav;
    try {
      terminal = await iniciarTerminal({ entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'Cocina,Barra' } });
      nav = await abrirNavegador();
      const { pagina } = nav;
      const bd = await abrirMostrador(pagina, terminal, SIEMBRA);
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_mesas', 'true'));
      const llamar = (op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);
      const impresos = (desde, listo, descripcion) => esperar(() => {
        const d = documentosCapturados(captura).slice(desde);
        return listo(d) ? d : null;
      }, descripcion);
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      const lineas = carrito.getByRole('list', { name: 'Líneas del carrito' });
      const linea = (nombre) => lineas.getByRole('listitem').filter({ hasText: nombre });
      const producto = (nombre) => pagina.getByRole('button', { name: nombre, exact: true }).last().click();
      const tarjeta = (nombre) => pagina.getByRole('button', { name: nombre, exact: true });
      const mesas = () => pagina.getByRole('button', { name: /^Mesas/ }).first().click();
      const selector = carrito.getByRole('combobox', { name: 'Mesero' });

      // 1. With no waiter yet the field takes a typed name, saved by "Guardar".
      await carrito.getByPlaceholder('Nombre mesero(a)...').fill('Luisa');
      await carrito.getByRole('button', { name: 'Guardar', exact: true }).click();
      await pagina.getByText('Mesera/o "Luisa" guardado y asignado correctamente.').waitFor();
      await esperar(async () => (await selector.inputValue()) === 'Luisa', 'Luisa elegida');

      // The second from "➕ Crear nueva mesera/o...", the dialog shown in both themes.
      const alta = pagina.getByRole('dialog', { name: 'Registrar Mesera / Vendedor' });
      for (const [nombre, id] of TEMAS) {
        await tema(pagina, nombre, id);
        await selector.selectOption({ label: '➕ Crear nueva mesera/o...' });
        await alta.getByLabel('Nombre o Identificador').fill('Doña María');
        await pagina.screenshot({ path: path.join(ARTEFACTOS, `e2e-nuevo-mesero-${id}.png`) });
        if (id === 'claro') {
          await alta.getByRole('button', { name: 'Cancelar' }).click();
          await alta.waitFor({ state: 'detached' });
        }
      }
      await alta.getByRole('button', { name: 'Guardar y Asignar' }).click();
      await pagina.getByText('Mesera/o "Doña María" guardado y asignado correctamente.').waitFor();
      await alta.waitFor({ state: 'detached' });
      await esperar(async () => (await selector.inputValue()) === 'Doña María', 'Doña María elegida');
      assert.deepEqual(await llamar('ObtenerMeseros'), ['Doña María', 'Luisa']);
      await selector.selectOption('Luisa');

      // 2. Three pizzas with a preset and "Para llevar", sent to the kitchen.
      for (let i = 0; i < 3; i += 1) await producto('Pizza');
      await linea('Pizza').getByTestId('cantidad-linea').filter({ hasText: '3' }).waitFor();
      await linea('Pizza').getByRole('button', { name: 'Agregar o editar nota del producto' }).click();
      const nota = pagina.getByRole('dialog', { name: 'Nota: Pizza' });
      // A new line starts with every preset of its product: begin from none.
      const texto = nota.getByRole('textbox', { name: 'Nota' });
      await texto.fill('');
      await nota.getByRole('button', { name: 'Sin cebolla' }).click();
      await nota.getByRole('button', { name: 'Para llevar' }).click();
      await texto.press('Control+Enter');
      await nota.waitFor({ state: 'detached' });
      await carrito.getByPlaceholder('Mesa (opc.)').fill('9');
      await carrito.getByPlaceholder('Mesa (opc.)').press('Enter');
      await carrito.getByRole('button', { name: 'Comanda (Cocina)' }).click();
      await pagina.getByText('Comanda enviada a Cocina ✓').waitFor();
      const [comanda] = await impresos(0, (d) => d.length > 0, 'la comanda de la pizza');
      assert.equal(comanda.impresora, 'Cocina');
      assert.match(comanda.texto, /3X\s+PIZZA >> Sin cebolla >> Para llevar/);
      assert.doesNotMatch(comanda.texto, /Bien cocida/);
      assert.match(comanda.texto, /Mesero: LUISA/);
      const pedido = sqlite(bd, "SELECT pedido_id FROM Detalles_Pedido WHERE producto_id = 'e2e-pizza'");
      assert.ok(pedido, 'sin la cuenta guardada');

      // 3. Reopened, one of the three sent pizzas cancelled with its reason.
      await pagina.getByRole('heading', { name: '1 mesa abierta' }).waitFor();
      await tarjeta('Mesa 9').click();
      await carrito.getByText('Ronda #1').first().waitFor();
      const cancelar = pagina.getByRole('dialog', { name: 'Cancelar Producto' });
      for (const [nombre, id] of TEMAS) {
        await tema(pagina, nombre, id);
        await linea('Pizza').getByRole('button', { name: 'Cancelar producto en comanda' }).click();
        await cancelar.getByText('Precio: $12,50 USD').waitFor();
        assert.equal(await cancelar.getByTestId('cantidad-cancelar').textContent(), '3');
        const confirmar = cancelar.getByRole('button', { name: 'Confirmar Cancelación' });
        assert.equal(await confirmar.isDisabled(), true);
        await cancelar.getByRole('button', { name: '-', exact: true }).click();
        await cancelar.getByRole('button', { name: '-', exact: true }).click();
        assert.equal(await cancelar.getByRole('button', { name: '-', exact: true }).isDisabled(), true);
        await cancelar.getByPlaceholder('Escribe la razón detallada de la cancelación...').fill(MOTIVO);
        await pagina.screenshot({ path: path.join(ARTEFACTOS, `e2e-cancelar-producto-${id}.png`) });
        if (id === 'claro') {
          await cancelar.getByRole('button', { name: 'Volver' }).click();
          await cancelar.waitFor({ state: 'detached' });
        }
      }
      const antesCancelar = documentosCapturados(captura).length;
      await cancelar.getByRole('button', { name: 'Confirmar Cancelación' }).click();
      await pagina.getByText('"Pizza" (1x) cancelado en producción ✓').waitFor();
      const [ticket] = await impresos(antesCancelar, (d) => d.length > 0, 'el ticket de cancelación');
      assert.equal(ticket.impresora, 'Cocina');
      assert.match(ticket.texto, new RegExp(`1X\\s+PIZZA >> CANCELADO: ${MOTIVO}`), ticket.texto);
      assert.doesNotMatch(ticket.texto, /[23]X\s+PIZZA/);
      await esperar(() => sqlite(bd, `SELECT cantidad FROM Detalles_Pedido WHERE pedido_id = '${pedido}' AND producto_id = 'e2e-pizza'`) === '2.0', 'la cuenta con 2');
      assert.match(sqlite(bd, "SELECT detalle FROM Auditoria_Local WHERE accion = 'Cancelacion Producto POS'"), new RegExp(`Motivo: ${MOTIVO}[\\s\\S]*1x Pizza`));

      // 4. A juice stored unsent with F8, then removed from the reopened account.
      await producto('Jugo');
      await pagina.keyboard.press('F8');
      await esperar(() => sqlite(bd, `SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = '${pedido}' AND producto_id = 'e2e-jugo'`) === '1', 'el jugo guardado');
      await mesas();
      await tarjeta('Mesa 9').click();
      await linea('Jugo').waitFor();
      // The reopened account shows the cancelled pizzas' change.
      assert.equal(await linea('Pizza').getByText('2', { exact: true }).count(), 1);
      const antesQuitar = documentosCapturados(captura).length;
      await linea('Jugo').getByRole('button', { name: 'Eliminar ítem' }).click();
      await linea('Jugo').waitFor({ state: 'detached' });
      await esperar(() => sqlite(bd, `SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = '${pedido}' AND producto_id = 'e2e-jugo'`) === '0', 'el jugo quitado');
      assert.match(sqlite(bd, "SELECT group_concat(detalle, '|') FROM Auditoria_Local WHERE accion = 'Cancelacion Producto POS'"),
        /Motivo: Eliminado antes de imprimir[\s\S]*1x Jugo/);
      await mesas();
      await tarjeta('Mesa 9').click();
      await linea('Pizza').waitFor();
      assert.equal(await linea('Jugo').count(), 0);
      assert.equal(documentosCapturados(captura).length, antesQuitar, 'quitar una línea sin enviar imprimió algo');
    } finally {
      await nav?.cerrar();
      await terminal?.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
