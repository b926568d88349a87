// The demo road of a waiter's phone: a till set up against the demo company
// uploads its pairing code; with the main screen open, the demo waiter files
// a payment alert for that code, which the worker takes in and acknowledges
// within a tick while the header's alert button counts it; a pre-bill asked
// from the phone shows its notice. Then a table's whole road from the phone:
// a round opens it, its pre-bill prints on the captured receipt printer, a
// payment at the table settles it, a release finishes it, and its sale
// reaches the cloud once. Before any of it, the script's usage needs no cloud.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, buscarBaseDatos, ejecutable, entrarConPin, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { configurarSedePrincipal } from '../asistente_nube.mjs';
import { abrirCajaMesero, meseroDemo } from '../mesero.mjs';
import { iniciarNube } from '../nube.mjs';
import { omitir } from '../omitir.mjs';

const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

async function hasta(condicion, que, ms = 30000) {
  for (const fin = Date.now() + ms; Date.now() < fin; await esperar(200)) if (await condicion()) return;
  assert.fail(`sin ${que} en ${ms / 1000} s`);
}

// The first request waits for the worker to upload the pairing code.
async function primeraSolicitud(nube, ...args) {
  let filada = meseroDemo(nube, ...args);
  for (let i = 0; i < 100 && !filada.ok && /código de terminal/.test(filada.salida); i++) {
    await esperar(100);
    filada = meseroDemo(nube, ...args);
  }
  assert.ok(filada.ok, filada.salida);
  return filada;
}

async function leerNube(nube, ruta) {
  const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/${ruta}`,
    { headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${nube.SUPABASE_KEY}` } });
  assert.equal(r.status, 200, ruta);
  return r.json();
}

export default function ({ prueba }) {
  prueba('scripts/mesero-demo enseña su uso sin nube y, sin nube, no archiva nada', async () => {
    const preset = process.env.PRESET || 'debug';
    if (!existsSync(path.join(RAIZ_PROYECTO, 'build', preset, 'bin', 'tarvo-mesero-demo'))) { omitir('sin tarvo-mesero-demo'); }
    const conf = mkdtempSync(path.join(tmpdir(), 'tarvo-conf-'));
    try {
      const casos = [
        { args: [], codigo: 2, salida: /Falta la solicitud\.\nuso: mesero-demo .*\n +ronda MESA PRODUCTO CANTIDAD/ },
        { args: ['alerta', 'Mesa 4', 'Zelle'], codigo: 1, salida: /No hay nube de demostración: inicie la terminal con `make run` primero\./ },
      ];
      for (const { args, codigo, salida } of casos) {
        const r = spawnSync('bash', [path.join(RAIZ_PROYECTO, 'scripts', 'mesero-demo'), ...args],
          { encoding: 'utf8', env: { ...process.env, XDG_CONFIG_HOME: conf, PRESET: preset } });
        assert.equal(r.status, codigo, `${args.join(' ')}: ${r.stderr}`);
        assert.match(r.stderr, salida);
      }
    } finally {
      rmSync(conf, { recursive: true, force: true });
    }
  });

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
  prueba('la Mesa 4 recorre desde el teléfono ronda, precuenta, pago en mesa y liberación hasta la nube', async () => {
    const { nube, terminal, nav, tickets, cerrar } = await abrirCajaMesero('Cocina,caja');
    try {
      const { pagina } = nav;
      await configurarSedePrincipal(pagina, terminal, nube);
      const bd = buscarBaseDatos(terminal.conf);
      sql(bd, "UPDATE Estaciones_Impresion SET impresora = 'Cocina', tipo_impresora = 'escpos'; "
        + "UPDATE Configuracion_Local SET impresora_cocina = 'Cocina', impresora_recibo = 'caja', "
        + "tipo_impresora_recibo = 'escpos', copias_recibo = 1 WHERE id = 1");
      await entrarConPin(pagina, nube.DEMO_PIN);

      const ronda = await primeraSolicitud(nube, 'ronda', 'Mesa 4', 'Mojito Cubano', '2', '--mesero', 'Ana');
      const estado = (id) => sql(bd, `SELECT estado FROM Comandas_Externas WHERE id = '${id}'`);
      await hasta(() => estado(ronda.salida) === 'recibido', 'la ronda recibida');
      const pedido = sql(bd, `SELECT pedido_id FROM Comandas_Externas WHERE id = '${ronda.salida}'`);
      assert.match(pedido, /.+/);
      const cuenta = (campos) => sql(bd, `SELECT ${campos} FROM Pedidos WHERE id = '${pedido}'`);
      assert.equal(cuenta("mesa_identificador || '|' || estado"), 'Mesa 4|abierto');
      const total = Number(cuenta('total'));
      assert.ok(total > 0);
      await hasta(() => tickets().some((t) => t.includes('MOJITO CUBANO')), 'el ticket de cocina');

      // Served by the account's waiter, requested by the one who asked.
      const precuenta = meseroDemo(nube, 'precuenta', 'Mesa 4', '--mesero', 'Luis');
      assert.ok(precuenta.ok, precuenta.salida);
      await pagina.getByText('🧾 Precuenta impresa: Mesa 4 (Ana)').waitFor({ timeout: 30000 });
      await hasta(() => tickets().some((t) => /PRECUENTA/.test(t)), 'la precuenta impresa');
      const impresa = tickets().filter((t) => /PRECUENTA/.test(t));
      assert.equal(impresa.length, 1);
      assert.match(impresa[0], /Atendido: +ANA\n/i);
      assert.match(impresa[0], /Solicitado: +LUIS\n/i);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mesero-recorrido.png') });

      // Amount 0 pays what is left; the tip rides on top.
      const pagado = meseroDemo(nube, 'pagado', 'Mesa 4', 'Pago Móvil', '0', '1.50');
      assert.ok(pagado.ok, pagado.salida);
      await hasta(() => estado(pagado.salida) === 'recibido', 'el pago en mesa recibido');
      assert.equal(cuenta("estado || '|' || estado_mesa || '|' || propina"), 'cobrado|PAGADA_EN_MESA|1.5');
      assert.equal(sql(bd, `SELECT tipo_pago || '|' || round(monto, 2) FROM Pagos_Pedido WHERE pedido_id = '${pedido}'`),
        `Pago Móvil|${Math.round((total + 1.5) * 100) / 100}`);
      await hasta(async () => (await leerNube(nube, `ventas_facturas?id_pos=eq.${pedido}`)).length > 0, 'la venta en la nube');

      const liberar = meseroDemo(nube, 'liberar', 'Mesa 4');
      assert.ok(liberar.ok, liberar.salida);
      await hasta(() => estado(liberar.salida) === 'recibido', 'la liberación recibida');
      await hasta(() => sql(bd, "SELECT COUNT(*) FROM Sync_Outbox WHERE entidad LIKE 'ventas_facturas%'") === '0', 'la cola vacía');
      assert.equal(sql(bd, `SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = '${pedido}'`), '1');
      assert.equal((await leerNube(nube, `ventas_facturas?id_pos=eq.${pedido}`)).length, 1);
      await hasta(async () => (await leerNube(nube, `pos_cuentas_abiertas?id=eq.${pedido}`)).length === 0, 'la cuenta viva retirada');
      assert.equal(sql(bd, "SELECT group_concat(DISTINCT estado) FROM Comandas_Externas"), 'recibido');
    } finally {
      await cerrar();
    }
  });
}
