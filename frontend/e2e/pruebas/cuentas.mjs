// An open account through the real terminal and the page's bridge: saved
// with the page's twelve arguments, listed among the open accounts, read
// back as cart lines with its kitchen round, and saved again without a
// line that the kitchen already had.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { abrirConBase, abrirNavegador, iniciarTerminal, sqlite } from '../terminal.mjs';

const omitir = (motivo) => console.log(`       omitido: ${motivo}`);

const linea = (id, producto_id, cantidad, precio_unitario, extra = {}) => ({
  id, producto_id, nombre: '', cantidad, precio_unitario, impreso_cocina: false, comentario: '', ...extra,
});

export default function ({ prueba }) {
  prueba('una cuenta abierta se guarda, se lista y vuelve como carrito con su ronda', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      const bd = await abrirConBase(pagina, terminal);
      sqlite(bd, "INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('e2e-arepa', 'Arepa', 4, 1), "
        + "('e2e-jugo', 'Jugo', 2.5, 1)");
      const llamar = (op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);

      const id = await llamar('GuardarComandaAbiertaConCopias', '', 'e2e-sede', '', '', 'Mesa 7', '', '', 'Ana',
        [linea('e2e-l1', 'e2e-arepa', 2, 4), linea('e2e-l2', 'e2e-jugo', 1, 2.5)], 10.5, 0, 2);
      assert.match(id, /^[0-9a-f-]{36}$/);

      const cuentas = await llamar('ObtenerCuentasAbiertas');
      const cuenta = cuentas.find((c) => c.id === id);
      assert.ok(cuenta, 'la cuenta no está en la lista');
      assert.equal(cuenta.nombre_eventual, 'Mesa 7');
      assert.equal(cuenta.mesero_nombre, 'Ana');
      assert.equal(cuenta.estado_mesa, 'ABIERTA');
      assert.equal(cuenta.saldo_pendiente, 10.5);

      const lineas = await llamar('ObtenerDetallesPedido', id.slice(0, 8));
      assert.deepEqual(lineas.map((l) => [l.id, l.nombre, l.cantidad, l.impreso_cocina, l.ronda]),
        [['e2e-l1', 'Arepa', 2, true, 1], ['e2e-l2', 'Jugo', 1, true, 1]]);

      // Without the juice the kitchen had: the account keeps only the arepas.
      await llamar('GuardarComandaAbierta', id, 'e2e-sede', '', '', 'Mesa 7', '', '', 'Ana', [lineas[0]], 8, 0);
      const despues = await llamar('ObtenerDetallesPedido', id);
      assert.deepEqual(despues.map((l) => l.id), ['e2e-l1']);
      assert.equal(sqlite(bd, `SELECT total || '/' || estado FROM Pedidos WHERE id = '${id}'`), '8.0/abierto');

      // A line that is not a cart line is refused and nothing changes.
      await assert.rejects(llamar('GuardarComandaAbierta', id, 'e2e-sede', '', '', '', '', '', '',
        [{ producto_id: 'e2e-jugo', cantidad: 'dos' }], 1, 0));
      assert.equal(sqlite(bd, `SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = '${id}'`), '1');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
