// The demo road's table paid at the table: the demo waiter opens Mesa 4
// with a round and then charges it at the table, while Mesa 7 only asks the
// till to collect. "Solicitudes de Cobro" marks Mesa 4's request paid (green,
// "Pagada en la mesa: no cobrar de nuevo", the method it was paid with)
// beside Mesa 7's request to collect: as the requests' events bring them,
// after "Sincronizar", and from the till's own list after a reload (the
// cloud never takes the acknowledgements here, so the till keeps them
// pending); and the settled table is no longer open.
import assert from 'node:assert/strict';
import path from 'node:path';
import { ARTEFACTOS, buscarBaseDatos, entrarConPin, sqlite } from '../terminal.mjs';
import { configurarSedePrincipal } from '../asistente_nube.mjs';
import { abrirCajaMesero, meseroDemo, primeraSolicitud } from '../mesero.mjs';
import { esperar } from '../espera.mjs';

// The requests' cards as the dialog shows them.
async function solicitudes(pagina) {
  await pagina.getByRole('button', { name: /^Alertas de pago: \d+$/ }).click();
  const dialogo = pagina.getByRole('dialog', { name: 'Solicitudes de Cobro' });
  await dialogo.getByRole('listitem').first().waitFor({ timeout: 10000 });
  return dialogo;
}

async function conMarcas(dialogo) {
  const pagada = dialogo.getByRole('listitem').filter({ hasText: 'Mesa 4 — Mesero Demo' });
  await pagada.getByText('Pagada en la mesa: no cobrar de nuevo').waitFor({ timeout: 10000 });
  await pagada.getByText('Método usado: Pago Móvil').waitFor();
  assert.equal(await pagada.getByText(/Método sugerido/).count(), 0);
  const porCobrar = dialogo.getByRole('listitem').filter({ hasText: 'Mesa 7 — Mesero Demo' });
  await porCobrar.getByText('Método sugerido: Zelle').waitFor();
  assert.equal(await porCobrar.getByText(/Pagada en la mesa/).count(), 0);
}

export default function ({ prueba }) {
  prueba('una mesa pagada en la mesa sale marcada como pagada en las solicitudes de cobro, al lado de una por cobrar', async () => {
    const { nube, terminal, nav, cerrar } = await abrirCajaMesero('Cocina,caja', {
      fallas: ['POST /rest/v1/rpc/pos_marcar_comanda_recibida=503', 'PATCH /rest/v1/comandas_mesero=corte'],
    });
    try {
      const { pagina } = nav;
      await configurarSedePrincipal(pagina, terminal, nube);
      const bd = buscarBaseDatos(terminal.conf);
      sqlite(bd, "UPDATE Estaciones_Impresion SET impresora = 'Cocina', tipo_impresora = 'escpos'; "
        + "UPDATE Configuracion_Local SET impresora_cocina = 'Cocina' WHERE id = 1");
      // The counter's first-time invitation is placed before the bell shows
      // and would then stand over it.
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
      await entrarConPin(pagina, nube.DEMO_PIN);
      const tomada = (id) => sqlite(bd, `SELECT COUNT(*) FROM Comandas_Externas WHERE id = '${id}'`) === '1';

      const ronda = await primeraSolicitud(nube, 'ronda', 'Mesa 4', 'Mojito Cubano', '2');
      const pedido = await esperar(() => sqlite(bd, `SELECT IFNULL(pedido_id, '') FROM Comandas_Externas WHERE id = '${ronda.salida}'`),
        'la ronda tomada');

      // Paid at the table: the account is settled by the request itself.
      const pagado = meseroDemo(nube, 'pagado', 'Mesa 4', 'Pago Móvil', '0');
      assert.ok(pagado.ok, pagado.salida);
      await esperar(() => sqlite(bd, `SELECT estado || '|' || estado_mesa FROM Pedidos WHERE id = '${pedido}'`) === 'cobrado|PAGADA_EN_MESA',
        'la mesa pagada en la mesa');
      const cobrar = meseroDemo(nube, 'alerta', 'Mesa 7', 'Zelle');
      assert.ok(cobrar.ok, cobrar.salida);
      await esperar(() => tomada(pagado.salida) && tomada(cobrar.salida), 'las dos solicitudes tomadas');

      // As the events bring them, and after "Sincronizar".
      const alertas = pagina.getByRole('button', { name: 'Alertas de pago: 2' });
      await alertas.waitFor({ timeout: 20000 });
      let dialogo = await solicitudes(pagina);
      await conMarcas(dialogo);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-pagada-en-mesa.png') });
      await dialogo.getByRole('button', { name: 'Cerrar' }).click();
      const sincronizar = async () => {
        await pagina.getByRole('button', { name: 'Sincronizar' }).first().click();
        const aviso = pagina.getByRole('button', { name: 'Entendido' });
        await aviso.or(alertas).first().waitFor({ timeout: 20000 });
        if (await aviso.isVisible()) await aviso.click();
      };
      await sincronizar();
      dialogo = await solicitudes(pagina);
      await conMarcas(dialogo);
      await dialogo.getByRole('button', { name: 'Cerrar' }).click();

      // After a reload, from the till's list of the requests still pending.
      assert.equal(sqlite(bd, `SELECT group_concat(estado) FROM Comandas_Externas WHERE id IN ('${pagado.salida}', '${cobrar.salida}')`),
        'pendiente,pendiente');
      await pagina.reload();
      await entrarConPin(pagina, nube.DEMO_PIN);
      await alertas.waitFor({ timeout: 20000 });
      dialogo = await solicitudes(pagina);
      await conMarcas(dialogo);
      await dialogo.getByRole('button', { name: 'Cerrar' }).click();

      // The settled table is no longer among the open accounts.
      const abiertas = await pagina.evaluate(() => window.tarvo.App.ObtenerCuentasAbiertas());
      assert.ok(!abiertas.some((c) => c.id === pedido), JSON.stringify(abiertas.map((c) => c.mesa_identificador)));
    } finally {
      await cerrar();
    }
  });
}
