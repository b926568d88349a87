// "Sincronizar" uploads the sales the cloud lacks: with the sale function
// refusing, the notice tells the sale is still queued (as an error); once it
// accepts, the sale is in the cloud once and the notice says so.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, entrarConPin, iniciarTerminal, sqlite } from '../terminal.mjs';
import { abrirVinculada, iniciarNube, leerNube } from '../nube.mjs';
import { omitir } from '../omitir.mjs';

const SEDE_PRINCIPAL = '6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01';
const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

// The notice of one press, photographed, then closed.
async function sincronizar(pagina, foto) {
  await pagina.getByRole('button', { name: 'Sincronizar', exact: true }).click();
  const aviso = pagina.getByRole('status').or(pagina.getByRole('alert')).first();
  await aviso.waitFor({ timeout: 30000 });
  const r = { rol: await aviso.getAttribute('role'), texto: await aviso.textContent() };
  await pagina.screenshot({ path: path.join(ARTEFACTOS, foto) });
  await pagina.getByRole('button', { name: 'Cerrar notificación' }).click();
  return r;
}

export default function ({ prueba }) {
  prueba('"Sincronizar" dice qué ventas quedan en cola y sube las que faltan una sola vez', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); }
    // Refused twice: once for the worker, once for the first press.
    const nube = await iniciarNube({ claves: ['DEMO_PIN_GERENTE'], fallas: ['POST /rest/v1/rpc/upsert_venta_pos=422x2'] });
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      const llamar = await abrirVinculada(pagina, terminal, nube, SEDE_PRINCIPAL);
      await pagina.reload();
      await entrarConPin(pagina, nube.DEMO_PIN_GERENTE);

      const [producto] = await llamar('ObtenerCatalogo');
      const linea = { producto_id: producto.id, nombre: producto.nombre, cantidad: 1, precio_unitario: 5 };
      const id = await llamar('FinalizarVenta', '', SEDE_PRINCIPAL, '', '', 'Rosa', '', '', '', [linea],
        [{ tipo_pago: 'Efectivo USD', monto: 5 }], 5, 5, 40, 0, 0);

      // The worker's first round: the sale refused once, the account's removal gone.
      const bd = buscarBaseDatos(terminal.conf);
      const primeraRonda = "SELECT (SELECT COUNT(*) FROM Sync_Outbox WHERE entidad LIKE 'pos_cuentas_abiertas%') || '|' || "
        + "(SELECT IFNULL(MAX(intentos), 0) FROM Sync_Outbox WHERE entidad = 'ventas_facturas')";
      for (let i = 0; i < 120 && sqlite(bd, primeraRonda) !== '0|1'; i++) await esperar(250);
      assert.equal(sqlite(bd, primeraRonda), '0|1');

      // The second refusal goes to the press: the sale stays queued, an error notice.
      const primero = await sincronizar(pagina, 'e2e-sincronizar-pendientes.png');
      assert.equal(primero.rol, 'alert', primero.texto);
      assert.ok(primero.texto.startsWith('Hay 1 ventas pendientes en cola local. '), primero.texto);

      const ultimo = await sincronizar(pagina, 'e2e-sincronizar-subidas.png');
      assert.equal(ultimo.rol, 'status', ultimo.texto);
      assert.ok(ultimo.texto.startsWith('1 ventas sincronizadas exitosamente con Tarvo Web. '), ultimo.texto);

      const facturas = await leerNube(nube, `ventas_facturas?id_pos=eq.${id}&select=id_pos,cliente_nombre`);
      assert.deepEqual(facturas, [{ id_pos: id, cliente_nombre: 'Rosa' }]);
      assert.equal(sqlite(bd, "SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas'"), '0');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      nube.cerrar();
    }
  });
}
