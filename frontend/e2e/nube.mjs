// The cloud stand-in as its own process, seeded with the demo company; its
// "NAME=value" lines (address, key, demo sign-ins) come back as an object.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ejecutable } from './terminal.mjs';

const BASICAS = ['SUPABASE_URL', 'SUPABASE_KEY', 'DEMO_CORREO', 'DEMO_CONTRASENA', 'DEMO_PIN'];

// null when the stand-in was not built beside the terminal. `fallas`: the
// tool's --falla entries.
export async function iniciarNube({ claves = [], fallas = [] } = {}) {
  const binario = path.join(path.dirname(ejecutable()), 'tarvo-nube-local');
  if (!existsSync(binario)) return null;
  const hijo = spawn(binario, ['--puerto', '0', ...fallas.flatMap((f) => ['--falla', f])], { stdio: ['ignore', 'pipe', 'pipe'] });
  const datos = await new Promise((resolve, reject) => {
    let salida = '';
    const limite = setTimeout(() => reject(new Error('la nube local no arrancó')), 10000);
    hijo.stdout.on('data', (d) => {
      salida += d;
      const v = Object.fromEntries(salida.split('\n').filter((l) => l.includes('=')).map((l) => l.split(/=(.*)/s).slice(0, 2)));
      if ([...BASICAS, ...claves].every((k) => v[k])) {
        clearTimeout(limite);
        resolve(v);
      }
    });
    hijo.once('exit', (c) => reject(new Error(`la nube local terminó (${c})`)));
  });
  // `cortarTiempoReal()`: the realtime sockets drop, and so does the next one.
  // `pausar()`: a cloud out of reach that still takes connections and never
  // answers them, until `seguir()`.
  return {
    ...datos,
    cerrar: () => { hijo.kill('SIGCONT'); hijo.kill('SIGTERM'); },
    cortarTiempoReal: () => hijo.kill('SIGUSR1'),
    pausar: () => hijo.kill('SIGSTOP'),
    seguir: () => hijo.kill('SIGCONT'),
  };
}

// The demo admin's sign-in with the stand-in: its session's tokens.
export async function sesionDemo(nube) {
  const r = await fetch(`${nube.SUPABASE_URL}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: nube.SUPABASE_KEY, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: nube.DEMO_CORREO, password: nube.DEMO_CONTRASENA }),
  });
  if (r.status !== 200) throw new Error(`la cuenta de demostración no inicia sesión (${r.status})`);
  return r.json();
}

// Links the terminal to `sede` as the setup wizard's second step does, with
// the demo admin's session; setup starts the outbox worker.
export async function vincularCajaDemo(llamar, nube, sede) {
  const entrada = await sesionDemo(nube);
  await llamar('SetupPaso2', entrada.access_token, entrada.refresh_token, sede, 0);
}

// Opens the terminal's page, links it to `sede` and gives the bridge's caller.
export async function abrirVinculada(pagina, terminal, nube, sede) {
  await pagina.goto(terminal.url);
  await pagina.waitForFunction(() => window.tarvo?.App, null, { timeout: 15000 });
  const llamar = (op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);
  await vincularCajaDemo(llamar, nube, sede);
  return llamar;
}

// A REST read of the stand-in with its key, decoded.
export function leerNube(nube, ruta) {
  return fetch(`${nube.SUPABASE_URL}/rest/v1/${ruta}`, {
    headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${nube.SUPABASE_KEY}` },
  }).then((r) => r.json());
}

// A sale the cloud holds, written straight into it with `token`: its
// invoice, dated `fecha` (now by default), under `idPos` (the till's sale id;
// none for another till's), and its payments (`{ tipo_pago, monto }`, an
// `id_pos` each if given). Gives the invoice's cloud id.
export async function ventaEnNube(nube, token, { empresa, sede, pagos, documento, idPos = '', fecha = new Date().toISOString() }) {
  const escribir = async (tabla, fila) => {
    const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/${tabla}`, {
      method: 'POST',
      headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(fila),
    });
    if (!r.ok) throw new Error(`${tabla}: ${r.status} ${await r.text()}`);
  };
  const id = `e2e-otra-${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
  const total = pagos.reduce((a, p) => a + p.monto, 0);
  // The invoice first: the cloud refuses payments of an invoice it does not hold.
  await escribir('ventas_facturas', {
    id, id_pos: idPos, empresa_id: empresa, sede_id: sede, numero_documento: documento,
    fecha_venta: fecha, cliente_nombre: '', total, descuento: 0, propina: 0, estado_activo: true,
  });
  for (const [i, p] of pagos.entries()) await escribir('ventas_pagos', { id: `${id}-p${i}`, factura_id: id, tasa_cambio: 1, ...p });
  return id;
}

// A sale another till of the branch made, in the cloud only.
export const ventaDeOtraCaja = (nube, token, venta) => ventaEnNube(nube, token, { ...venta, idPos: '' });
