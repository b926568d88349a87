// Ending an account through the real terminal and the page's bridge, against
// the cloud stand-in and in capture mode: a void with a manager's PIN (the
// kitchen told, the cloud told at once, the account gone from the list) and
// the release of a table paid at the table (its event, its sale queued).
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { iniciarNube } from '../nube.mjs';
import { abrirConBase, abrirNavegador, iniciarTerminal, sqlite } from '../terminal.mjs';
import { esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';


const linea = (id, producto_id, cantidad, precio_unitario) => ({
  id, producto_id, nombre: '', cantidad, precio_unitario, impreso_cocina: false, comentario: '',
});

// The captured documents' texts, all together.
function textosCapturados(carpeta) {
  return readdirSync(carpeta).filter((f) => f.endsWith('.json'))
    .map((f) => readFileSync(path.join(carpeta, f), 'utf8')).join('\n');
}

async function conTerminal(cuerpo) {
  if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
  const nube = await iniciarNube();
  if (!nube) { omitir('sin la nube local'); return; }
  const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
  let terminal;
  let nav;
  try {
    terminal = await iniciarTerminal({
      entorno: {
        SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY,
        TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'Cocina',
      },
    });
    nav = await abrirNavegador();
    const { pagina } = nav;
    const bd = await abrirConBase(pagina, terminal);
    sqlite(bd, "INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('e2e-arepa', 'Arepa', 4, 1)");
    const llamar = (op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);
    await cuerpo({ nube, terminal, pagina, bd, llamar, captura });
  } finally {
    await nav?.cerrar();
    await terminal?.cerrar();
    nube.cerrar();
    rmSync(captura, { recursive: true, force: true });
  }
}

export default function ({ prueba }) {
  prueba('una cuenta anulada con el PIN del gerente avisa a la cocina y a la nube y sale de la lista', async () => {
    await conTerminal(async ({ nube, terminal, bd, llamar, captura }) => {
      sqlite(bd, "INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES ('e2e-gerente', 'Gerente E2E', 'GERENTE', '7788')");
      // The cashier who voids is one the till knows.
      sqlite(bd, "INSERT INTO Usuarios (id, nombre, rol) VALUES ('e2e-ana', 'Ana', 'cajero')");
      // The kitchen is the captured printer "Cocina".
      sqlite(bd, "UPDATE Estaciones_Impresion SET impresora = 'Cocina' WHERE es_principal = 1; "
        + "UPDATE Configuracion_Local SET impresora_cocina = 'Cocina' WHERE id = 1");
      const id = await llamar('GuardarComandaAbiertaConCopias', '', 'e2e-sede', '', '', 'Mesa 3', '', '', 'Ana',
        [linea('e2e-l1', 'e2e-arepa', 2, 4)], 8, 0, 1);
      assert.equal(sqlite(bd, `SELECT impreso_cocina FROM Detalles_Pedido WHERE pedido_id = '${id}'`), '1');

      await assert.rejects(llamar('AnularComanda', id, 'Ana', '0000:::Cliente se fue'),
        /PIN incorrecto o sin permisos de gerencia/);
      await llamar('AnularComanda', id, 'Ana', '7788:::Cliente se fue');

      const recibidas = async () => {
        const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/anulaciones_venta?id=eq.${id}`,
          { headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${nube.SUPABASE_KEY}` } });
        return r.ok ? r.json() : [];
      };
      await esperar(async () => (await recibidas()).length > 0, 'la anulación en vivo');
      const [anulacion] = await recibidas();
      assert.equal(anulacion.p_motivo, 'Cliente se fue');
      assert.equal(anulacion.p_gerente, 'Gerente E2E');
      assert.equal(anulacion.p_cajero, 'Ana');
      assert.match(anulacion.p_detalle, /- 2 x Arepa\n$/);

      // The kitchen's cancellation is printed for the sent line.
      await esperar(() => textosCapturados(captura).includes('ORDEN ANULADA'), 'la cancelación a cocina');

      const cuentas = await llamar('ObtenerCuentasAbiertas');
      assert.ok(!cuentas.some((c) => c.id === id), 'la cuenta anulada sigue en la lista');
      assert.equal(sqlite(bd, `SELECT estado FROM Pedidos WHERE id = '${id}'`), 'anulado');
      assert.ok(!terminal.errores().includes('7788'), 'el PIN quedó en el registro');
    });
  });

  prueba('una mesa pagada en la mesa se libera: el evento llega y la venta queda en la cola', async () => {
    await conTerminal(async ({ nube, pagina, bd, llamar }) => {
      const id = await llamar('GuardarComandaSinImprimir', '', 'e2e-sede', '', '', 'Mesa 8', '', '', 'Ana',
        [linea('e2e-l2', 'e2e-arepa', 3, 4)], 12, 0);
      sqlite(bd, `UPDATE Pedidos SET total_pagado = 12, saldo_pendiente = 0, estado_mesa = 'PAGADA_EN_MESA' WHERE id = '${id}'`);
      await pagina.evaluate(() => {
        window.__mesas = 0;
        window.tarvo.eventos.on('mesas_actualizadas', () => { window.__mesas += 1; });
      });
      assert.equal(await llamar('LiberarMesaPagada', id), id);
      await pagina.waitForFunction(() => window.__mesas > 0, null, { timeout: 10000 });
      assert.equal(sqlite(bd, `SELECT estado FROM Pedidos WHERE id = '${id}'`), 'cobrado');
      assert.equal(sqlite(bd, `SELECT tipo_pago || '/' || referencia || '/' || monto FROM Pagos_Pedido WHERE pedido_id = '${id}'`),
        'Pago Móvil/PAGADO_EN_MESA/12.0');
      // Queued for the cloud; the outbox worker may already have sent it on.
      const enCola = sqlite(bd, `SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND instr(payload_json, '${id}')`);
      const enNube = await (await fetch(`${nube.SUPABASE_URL}/rest/v1/ventas_facturas?id_pos=eq.${id}`,
        { headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${nube.SUPABASE_KEY}` } })).json();
      assert.ok(enCola === '1' || (Array.isArray(enNube) && enNube.length === 1), 'la venta no quedó en la cola');
    });
  });
}
