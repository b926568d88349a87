// An open account through the real terminal and the page's bridge: saved
// with the page's twelve arguments, listed among the open accounts, read
// back as cart lines with its kitchen round, and saved again without a
// line that the kitchen already had; and, in capture mode, what the kitchen
// gets printed for it.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, sqlite } from '../terminal.mjs';
import { omitir } from '../omitir.mjs';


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

  prueba('la ronda de una cuenta y sus cancelaciones salen impresas en la estación', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
    const terminal = await iniciarTerminal({
      entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'cocina' },
    });
    const nav = await abrirNavegador();
    // The documents so far, in print order; waits (bounded) for `n` of them.
    const documentos = async (n) => {
      const fin = Date.now() + 20000;
      for (;;) {
        const nombres = readdirSync(captura).filter((f) => f.endsWith('.json')).sort();
        if (nombres.length >= n || Date.now() > fin) {
          return nombres.map((f) => JSON.parse(readFileSync(path.join(captura, f), 'utf8')));
        }
        await new Promise((r) => setTimeout(r, 50));
      }
    };
    try {
      const { pagina } = nav;
      const bd = await abrirConBase(pagina, terminal);
      sqlite(bd, "INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('e2e-arepa', 'Arepa', 4, 1), "
        + "('e2e-jugo', 'Jugo', 2.5, 1)");
      sqlite(bd, "UPDATE Estaciones_Impresion SET impresora = 'cocina', tipo_impresora = 'windows' "
        + 'WHERE es_principal = 1');
      const llamar = (op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);
      await pagina.evaluate(() => {
        window.__errores = [];
        window.tarvo.eventos.on('error_impresion', (m) => window.__errores.push(m));
      });

      // A round saved with two copies: two kitchen documents on the station.
      const id = await llamar('GuardarComandaAbiertaConCopias', '', 'e2e-sede', '', '', 'Mesa 7', '', '', 'Ana',
        [linea('e2e-l1', 'e2e-arepa', 2, 4), linea('e2e-l2', 'e2e-jugo', 1, 2.5)], 10.5, 0, 2);
      let docs = await documentos(2);
      assert.deepEqual(docs.map((d) => [d.printer, d.doc_name]),
        [['cocina', 'Orden: Cocina'], ['cocina', 'Orden: Cocina']]);

      // The juice goes missing from the account: its cancellation ticket.
      const lineas = await llamar('ObtenerDetallesPedido', id);
      await llamar('GuardarComandaAbierta', id, 'e2e-sede', '', '', 'Mesa 7', '', '', 'Ana',
        lineas.filter((l) => l.producto_id === 'e2e-arepa'), 8, 0);
      docs = await documentos(3);
      assert.equal(docs.length, 3);
      assert.equal(docs[2].doc_name, 'Cancelacion Cocina');
      const textos = docs[2].ops.filter((o) => o.op === 'text').map((o) => o.text);
      assert.ok(textos.some((t) => t.includes('JUGO')), textos.join(' | '));

      // The bound dispatch answers once printed: two copies, then a cancellation.
      await llamar('ImprimirComandaRawRondaCopias', id, [lineas[0]], 'Mesa 7', 'Ana', 3, 2);
      await llamar('ImprimirComandaCancelacion', id, [lineas[0]], 'Mesa 7', 'Ana');
      docs = await documentos(6);
      assert.deepEqual(docs.slice(3).map((d) => d.doc_name), ['Orden: Cocina', 'Orden: Cocina', 'Cancelacion Cocina']);
      assert.deepEqual(await pagina.evaluate(() => window.__errores), []);

      // A queue that does not exist: the round's failure reaches the page.
      sqlite(bd, "UPDATE Estaciones_Impresion SET impresora = 'apagada' WHERE es_principal = 1");
      await llamar('GuardarComandaAbiertaConCopias', id, 'e2e-sede', '', '', 'Mesa 7', '', '', 'Ana',
        [...lineas.filter((l) => l.producto_id === 'e2e-arepa'), linea('e2e-l3', 'e2e-jugo', 1, 2.5)], 10.5, 0, 1);
      await pagina.waitForFunction(() => window.__errores.length > 0, null, { timeout: 20000 });
      const [error] = await pagina.evaluate(() => window.__errores);
      assert.match(String(error), /^Error al imprimir comanda en cocina: .*apagada/);
      assert.equal((await documentos(6)).length, 6);
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
