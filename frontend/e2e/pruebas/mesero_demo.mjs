// The demo road of a waiter's phone: a till set up against the demo company
// uploads its pairing code; with the main screen open, the demo waiter files
// a payment alert for that code, which the worker takes in and acknowledges
// within a tick while the header's alert button counts it; a pre-bill asked
// from the phone shows its notice.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, ejecutable, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { configurarSedePrincipal } from '../asistente_nube.mjs';
import { meseroDemo } from '../mesero.mjs';
import { iniciarNube } from '../nube.mjs';
import { omitir } from '../omitir.mjs';

const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

export default function ({ prueba }) {
  prueba('el mesero de demostración deja una alerta que la caja recibe y cuenta en la cabecera', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); }
    if (!existsSync(path.join(path.dirname(ejecutable()), 'tarvo-mesero-demo'))) { omitir('sin tarvo-mesero-demo'); }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await configurarSedePrincipal(pagina, terminal, nube);

      await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
      await pagina.getByPlaceholder('****').fill(nube.DEMO_PIN);
      await pagina.getByPlaceholder('****').press('Enter');
      await pagina.getByRole('button', { name: 'Menú Principal' }).waitFor({ timeout: 15000 });

      // Setup starts the worker, which uploads the code before the demo waiter can address it.
      let filada = meseroDemo(nube, 'alerta', 'Mesa 4', 'Pago Móvil');
      for (let i = 0; i < 100 && !filada.ok && /código de terminal/.test(filada.salida); i++) {
        await esperar(100);
        filada = meseroDemo(nube, 'alerta', 'Mesa 4', 'Pago Móvil');
      }
      assert.ok(filada.ok, filada.salida);
      assert.match(filada.salida, /^[0-9a-f-]{36}$/);
      assert.match(terminal.errores(), /\[MeseroSync\] Worker iniciado\. Terminal: MESA-[A-HJ-NP-Z2-9]{4}/);
      assert.match(terminal.errores(), /codigo_terminal 'MESA-[A-Z2-9]{4}' y tasa [\d.]+ subidos a Supabase OK/);

      // Taken in, acknowledged, and counted from the live event.
      const bd = buscarBaseDatos(terminal.conf);
      const fila = `SELECT tipo || '|' || mesa_identificador || '|' || metodo_pago_sugerido || '|' || estado FROM Comandas_Externas WHERE id = '${filada.salida}'`;
      for (let i = 0; i < 150 && sql(bd, fila) !== 'alerta_pago|Mesa 4|Pago Móvil|recibido'; i++) await esperar(100);
      assert.equal(sql(bd, fila), 'alerta_pago|Mesa 4|Pago Móvil|recibido');
      await pagina.getByRole('button', { name: 'Alertas de pago: 1' }).waitFor({ timeout: 20000 });

      const precuenta = meseroDemo(nube, '--mesero', 'Luis', 'precuenta', 'Mesa 4');
      assert.ok(precuenta.ok, precuenta.salida);
      await pagina.getByText('🧾 Precuenta impresa: Mesa 4 (Luis)').waitFor({ timeout: 20000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mesero-demo-alerta.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      nube.cerrar();
    }
  });
}
