// The waiters' side at the till, on the real executable with the stand-in as
// its own process: the "Terminal Mesero" panel with the stored pairing code,
// a waiter's payment request filed in the cloud waking the intake at once
// through the realtime channel (no waiter worker runs here), the alert in
// the header and the dialog after a full load, "Atendida", the channel
// rebuilt quietly 15 s after a socket fault (in the page's fake time), and
// the module switched off.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, iniciarTerminal, sqlite } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { abrirMarco, aprobarComoGerente, sembrarGerente } from './admin.mjs';
import { omitir } from '../omitir.mjs';

const SEDE = '6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01';
const esperar = (ms) => new Promise((r) => setTimeout(r, ms));
const DETECTADA = '[Realtime Mesero] Comanda detectada al instante:';

async function hasta(condicion, ms, motivo) {
  const limite = Date.now() + ms;
  while (!(await condicion())) {
    if (Date.now() > limite) throw new Error(motivo);
    await esperar(100);
  }
}

function rest(nube, metodo, ruta, cuerpo) {
  return fetch(`${nube.SUPABASE_URL}/rest/v1/${ruta}`, {
    method: metodo,
    headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${nube.SUPABASE_KEY}`, 'Content-Type': 'application/json', Prefer: 'return=minimal' },
    body: JSON.stringify(cuerpo),
  }).then((r) => assert.ok(r.ok, `${metodo} ${ruta}: ${r.status}`));
}

// A waiter's payment request, as the waiter's device files it.
const pedirCobro = (nube, id, mesa, mesero, metodo) => rest(nube, 'POST', 'comandas_mesero', {
  id, sede_id: SEDE, tipo: 'alerta_pago', estado: 'pendiente', mesa_identificador: mesa, mesero_nombre: mesero,
  cliente_nombre: '', metodo_pago_sugerido: metodo, items: [], created_at: new Date().toISOString(),
});

async function abrirPanel(pagina) {
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Configuraciones' }).click();
  assert.ok(await aprobarComoGerente(pagina), 'sin diálogo de PIN de gerente');
  const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
  await ventana.getByRole('button', { name: 'Terminal Mesero' }).click();
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  try { await invitacion.waitFor({ timeout: 1500 }); await invitacion.click(); } catch { /* not shown */ }
  await ventana.getByRole('heading', { name: 'Terminal Mesero' }).waitFor();
  return ventana;
}

export default function ({ prueba }) {
  prueba('Terminal Mesero: el código, una solicitud de cobro despierta la recepción por el canal en vivo, "Atendida", el corte del socket y el módulo apagado', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      // The page's clock runs with the real one until the socket fault,
      // whose 15 s are then run forward.
      await pagina.clock.install();
      let adelanto = 0;
      const relojPagina = () => Date.now() + adelanto;
      const consola = [];
      pagina.on('console', (m) => consola.push(m.text()));
      // Every socket the page opens, and the channel's join replies.
      const sockets = [];
      const unidas = [];
      pagina.on('websocket', (ws) => {
        sockets.push(relojPagina());
        ws.on('framereceived', ({ payload }) => {
          if (String(payload).includes(`realtime:pos-realtime-comandas-${SEDE}`) && String(payload).includes('"postgres_changes"')) unidas.push(relojPagina());
        });
      });
      await pagina.goto(terminal.url);
      await pagina.waitForFunction(() => window.tarvo?.App?.UpdateConfig, null, { timeout: 15000 });
      await pagina.evaluate((s) => window.tarvo.App.UpdateConfig(0, '', 'token-e2e', s), SEDE);
      const bd = buscarBaseDatos(terminal.conf);
      assert.ok(bd && sembrarGerente(terminal), 'sin base de datos del terminal');
      sqlite(bd, "INSERT OR REPLACE INTO Usuarios (id, nombre, rol, sede_id) VALUES ('e2e-mesero-luis', 'Luis', 'mesero', ''), ('e2e-mesero-ana', 'Ana', 'mesero', '')");
      await abrirMarco(pagina, terminal);

      // The code in the database is the one shown; the cloud's branch row gets it.
      const codigo = await pagina.evaluate(() => window.tarvo.App.ObtenerCodigoTerminal());
      assert.match(codigo, /^MESA-[A-HJ-NP-Z2-9]{4}$/);
      assert.equal(sqlite(bd, 'SELECT codigo_terminal FROM Configuracion_Local WHERE id = 1'), codigo);
      await rest(nube, 'PATCH', `sedes?id=eq.${SEDE}`, { codigo_terminal: codigo });
      let ventana = await abrirPanel(pagina);
      await ventana.getByLabel('Código del terminal').filter({ hasText: codigo }).waitFor();
      await ventana.getByText('Escuchando comandas de meseros...').waitFor();
      await ventana.getByRole('list', { name: 'Meseros' }).getByText('Ana').waitFor();
      assert.equal(await ventana.getByTestId('estado-mesero').getAttribute('data-activo'), 'true');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-terminal-mesero-encendido.png') });
      await ventana.getByRole('button', { name: 'Cerrar' }).first().click();

      // A request filed in the cloud reaches the till through the channel.
      await hasta(() => unidas.length > 0, 15000, 'el canal en vivo no se unió');
      const detectadas = () => consola.filter((l) => l.startsWith(DETECTADA)).length;
      const filas = (id) => sqlite(bd, `SELECT COUNT(*) FROM Comandas_Externas WHERE id = '${id}'`);
      await pedirCobro(nube, 'cm-e2e-1', 'Mesa 4', 'Luis', 'Pago Móvil');
      await hasta(() => detectadas() > 0, 5000, 'la página no oyó la solicitud');
      assert.ok(consola.includes(`${DETECTADA} INSERT`), consola.join('\n'));
      await hasta(() => filas('cm-e2e-1') === '1', 5000, 'la recepción no corrió al instante');
      await pedirCobro(nube, 'cm-e2e-2', 'Mesa 7', 'Ana', '');
      await hasta(() => filas('cm-e2e-2') === '1', 5000, 'la segunda solicitud no entró');

      // After a full load both are in the header and in the dialog.
      await pagina.getByRole('button', { name: 'Sincronizar' }).first().click();
      const alertas = pagina.getByRole('button', { name: 'Alertas de pago: 2' });
      await alertas.waitFor({ timeout: 20000 });
      const aviso = pagina.getByRole('button', { name: 'Entendido' });
      try { await aviso.waitFor({ timeout: 3000 }); await aviso.click(); } catch { /* no notice */ }
      await alertas.click();
      const dialogo = pagina.getByRole('dialog', { name: 'Solicitudes de Cobro' });
      const tarjeta = dialogo.getByRole('listitem').filter({ hasText: 'Mesa 4 — Luis' });
      await tarjeta.getByText('Método sugerido: Pago Móvil').waitFor();
      await dialogo.getByRole('listitem').filter({ hasText: 'Mesa 7 — Ana' }).waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-solicitudes-cobro.png') });
      await tarjeta.getByRole('button', { name: 'Atendida' }).click();
      await tarjeta.waitFor({ state: 'detached' });
      assert.equal(sqlite(bd, "SELECT estado FROM Comandas_Externas WHERE id = 'cm-e2e-1'"), 'recibido');
      await dialogo.getByRole('button', { name: 'Cerrar' }).click();
      await pagina.getByRole('button', { name: 'Alertas de pago: 1' }).waitFor();

      // The socket fault: the library tries again by itself, and 15 s after
      // the last error the page builds a new client. Nothing on screen.
      const avisos = () => pagina.locator('[aria-live] p, [role="alert"]').count();
      const antesAvisos = await avisos();
      const corte = relojPagina();
      nube.cortarTiempoReal();
      // A second of the page's time at each look, until the new client's socket.
      await hasta(async () => {
        if (sockets.some((t) => t - corte >= 14000)) return true;
        await pagina.clock.fastForward(1000);
        adelanto += 1000;
        return false;
      }, 30000, 'el canal no se reconstruyó');
      await hasta(() => unidas.some((t) => t - corte >= 14000), 10000, 'el canal reconstruido no se unió');
      assert.equal(await avisos(), antesAvisos, 'el corte mostró algo en pantalla');
      assert.equal(await pagina.getByText('Sin conexión con el terminal. Reintentando…').count(), 0);
      const antes = detectadas();
      await pedirCobro(nube, 'cm-e2e-3', 'Mesa 2', 'Luis', 'Zelle');
      await hasta(() => detectadas() > antes, 5000, 'el canal reconstruido no oye');
      await hasta(() => filas('cm-e2e-3') === '1', 5000, 'la recepción no corrió tras la reconstrucción');

      // Off: stored as 0, the code boxes go and the light turns grey.
      ventana = await abrirPanel(pagina);
      const interruptor = ventana.getByRole('switch', { name: 'Módulo de Mesero' });
      await interruptor.click();
      await ventana.getByText('Módulo Mesero desactivado.').or(pagina.getByText('Módulo Mesero desactivado.')).first().waitFor();
      assert.equal(await interruptor.getAttribute('aria-checked'), 'false');
      assert.equal(sqlite(bd, 'SELECT modulo_mesero_activo FROM Configuracion_Local WHERE id = 1'), '0');
      assert.equal(await ventana.getByRole('region', { name: 'Código de Conexión del Terminal' }).count(), 0);
      await hasta(async () => (await ventana.getByTestId('estado-mesero').getAttribute('data-activo')) === 'false', 5000, 'la luz no se apagó');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-terminal-mesero-apagado.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      nube.cerrar();
    }
  });
}
