// The demo road of a waiter's rounds: the demo waiter opens "Mesa 4" with two
// Mojitos for a customer the till has never seen, adds a second round and
// takes one Mojito back; the till files each within a tick, tells the page,
// prints the kitchen tickets on the captured "Cocina" and keeps the total.
import assert from 'node:assert/strict';
import path from 'node:path';
import { ARTEFACTOS, buscarBaseDatos, entrarConPin, sqlite as sql } from '../terminal.mjs';
import { configurarSedePrincipal } from '../asistente_nube.mjs';
import { abrirCajaMesero, meseroDemo } from '../mesero.mjs';

const pausa = (ms) => new Promise((r) => setTimeout(r, ms));

async function hasta(condicion, que, ms = 30000) {
  for (const fin = Date.now() + ms; Date.now() < fin; await pausa(200)) if (condicion()) return;
  assert.fail(`sin ${que} en ${ms / 1000} s`);
}

export default function ({ prueba }) {
  prueba('el mesero de demostración abre la Mesa 4, le suma una ronda y le cancela un mojito', async () => {
    const { nube, terminal, nav, tickets, cerrar } = await abrirCajaMesero('Cocina');
    try {
      const { pagina } = nav;
      await configurarSedePrincipal(pagina, terminal, nube);
      const bd = buscarBaseDatos(terminal.conf);
      // Every station prints on the captured kitchen printer.
      sql(bd, "UPDATE Estaciones_Impresion SET impresora = 'Cocina', tipo_impresora = 'escpos'; "
        + "UPDATE Configuracion_Local SET impresora_cocina = 'Cocina' WHERE id = 1");
      await entrarConPin(pagina, nube.DEMO_PIN);

      // Setup starts the worker, which uploads the code before the demo waiter can address it.
      const ronda = ['ronda', 'Mesa 4', 'Mojito Cubano', '2', '--cliente', 'Ana Pérez - CI/NIT: V-20.111.222'];
      let filada = meseroDemo(nube, ...ronda);
      for (let i = 0; i < 100 && !filada.ok && /código de terminal/.test(filada.salida); i++) {
        await pausa(100);
        filada = meseroDemo(nube, ...ronda);
      }
      assert.ok(filada.ok, filada.salida);
      // The notice names the table as the page has always written it ("Mesa " and the waiter's text).
      await pagina.getByText(/🍽️ Comanda recibida: Mesa (Mesa )?4 - Mesero Demo/).first().waitFor({ timeout: 30000 });

      const cuenta = () => sql(bd, "SELECT id FROM Pedidos WHERE mesa_identificador = 'Mesa 4' AND estado = 'abierto'");
      const lineas = () => sql(bd, `SELECT group_concat(nombre_producto || ' x' || cantidad || ' r' || impreso_cocina, ', ') FROM (SELECT * FROM Detalles_Pedido WHERE pedido_id = '${cuenta()}' ORDER BY rowid)`);
      assert.match(lineas(), /^Mojito Cubano x2\.0 r1$/);
      assert.equal(sql(bd, `SELECT nombre_eventual FROM Pedidos WHERE id = '${cuenta()}'`), 'Mesa 4 - Ana Pérez');
      assert.equal(sql(bd, "SELECT nombre || '|' || rif_cedula FROM Clientes WHERE rif_cedula = 'V-20.111.222'"), 'Ana Pérez|V-20.111.222');
      assert.equal(sql(bd, `SELECT cliente_id FROM Pedidos WHERE id = '${cuenta()}'`),
        sql(bd, "SELECT id FROM Clientes WHERE rif_cedula = 'V-20.111.222'"));
      await hasta(() => tickets().some((t) => t.includes('MOJITO CUBANO')), 'el ticket de cocina');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mesero-ronda.png') });

      assert.ok(meseroDemo(nube, 'ronda', 'Mesa 4', 'Café Negro', '1').ok);
      await hasta(() => /Café Negro x1\.0 r2/.test(lineas()), 'la segunda ronda');
      await hasta(() => tickets().some((t) => t.includes('[Ronda 2]')), 'el ticket de la segunda ronda');

      const antes = Number(sql(bd, `SELECT total FROM Pedidos WHERE id = '${cuenta()}'`));
      const mojito = Number(sql(bd, "SELECT precio_unitario FROM Detalles_Pedido WHERE nombre_producto = 'Mojito Cubano'"));
      assert.ok(meseroDemo(nube, 'cancelar', 'Mesa 4', 'Mojito Cubano', '1', 'se equivocó').ok);
      await hasta(() => /^Mojito Cubano x1\.0 r1, Café Negro/.test(lineas()), 'la cancelación');
      await hasta(() => tickets().some((t) => t.includes('NO PREPARAR')), 'el ticket de la cancelación');
      assert.ok(Math.abs(Number(sql(bd, `SELECT total FROM Pedidos WHERE id = '${cuenta()}'`)) - (antes - mojito)) < 0.005);
      assert.match(sql(bd, "SELECT detalle FROM Auditoria_Local WHERE accion = 'Cancelacion Producto Mesero'"), /- 1x Mojito Cubano \(Motivo: se equivocó\)/);
    } finally {
      await cerrar();
    }
  });
}
