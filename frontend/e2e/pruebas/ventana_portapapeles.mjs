// The pairing code's copy button in the real window: the native web view,
// not Chromium, must let the page write to the system clipboard. No tool
// reads the window's page, so the road is walked twice: first in Chromium
// at the window's own size, to learn where each control lies and which code
// the panel shows, then in the real window under a virtual display, with
// real pointer clicks and keys at those places; the clipboard is read back
// with xclip.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, ejecutable, iniciarTerminal, puertoLibre } from '../terminal.mjs';
import { PIN_GERENTE, sembrarGerente } from './admin.mjs';
import { omitir } from '../omitir.mjs';

const ANCHO = 1024;
const ALTO = 768;
const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

async function centro(localizador) {
  await localizador.waitFor({ timeout: 15000 });
  const c = await localizador.boundingBox();
  return { x: Math.round(c.x + c.width / 2), y: Math.round(c.y + c.height / 2) };
}

// The road in Chromium: each step is a click at a control, optionally
// followed by typed text and Enter. Answers the steps and the code shown.
async function aprenderCamino(pagina) {
  const pasos = [];
  const pulsar = async (localizador, texto = null) => {
    const punto = await centro(localizador);
    pasos.push({ ...punto, texto });
    await localizador.click();
    if (texto !== null) {
      await localizador.fill(texto);
      await localizador.press('Enter');
    }
  };
  await pulsar(pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }));
  await pulsar(pagina.getByPlaceholder('****'), PIN_GERENTE);
  await pagina.getByRole('button', { name: 'Menú Principal' }).waitFor({ timeout: 15000 });
  await pagina.waitForTimeout(600);
  await pulsar(pagina.getByRole('button', { name: 'Menú Principal' }));
  await pagina.waitForTimeout(600);
  await pulsar(pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Configuraciones' }));
  await pulsar(pagina.getByPlaceholder('••••'), PIN_GERENTE);
  const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
  await pagina.waitForTimeout(600);
  await pulsar(ventana.getByRole('button', { name: 'Terminal Mesero' }));
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  try {
    await invitacion.waitFor({ timeout: 2500 });
    await pagina.waitForTimeout(400);
    await pulsar(invitacion);
  } catch { /* not shown */ }
  await ventana.getByRole('heading', { name: 'Terminal Mesero' }).waitFor();
  const codigo = ventana.getByLabel('Código del terminal');
  await pagina.waitForFunction((el) => el && el.textContent.trim() !== '——', await codigo.elementHandle(), { timeout: 10000 });
  await pagina.waitForTimeout(400);
  pasos.push({ ...(await centro(ventana.getByRole('button', { name: 'Copiar código' }))), texto: null });
  return { pasos, codigo: (await codigo.textContent()).trim() };
}

function xdotool(entorno, ...args) {
  execFileSync('xdotool', args, { env: entorno, stdio: 'ignore' });
}

function portapapeles(entorno) {
  try {
    return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { env: entorno, encoding: 'utf8', timeout: 5000 });
  } catch {
    return null;
  }
}

export default function ({ prueba }) {
  prueba('la ventana real copia el código del terminal al portapapeles del sistema', async () => {
    for (const herramienta of ['/usr/bin/Xvfb', '/usr/bin/xdotool', '/usr/bin/xclip', '/usr/bin/sqlite3']) {
      if (!existsSync(herramienta)) omitir(`sin ${path.basename(herramienta)}`);
    }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador({ ancho: ANCHO, alto: ALTO });
    let camino;
    try {
      const { pagina } = nav;
      await pagina.goto(terminal.url);
      await pagina.waitForFunction(() => window.tarvo?.App?.UpdateConfig, null, { timeout: 15000 });
      await pagina.evaluate(() => window.tarvo.App.UpdateConfig(0, '', 'token-e2e', 'sede-e2e'));
      assert.ok(buscarBaseDatos(terminal.conf) && sembrarGerente(terminal), 'sin base de datos del terminal');
      await pagina.reload();
      camino = await aprenderCamino(pagina);
    } finally {
      await nav.cerrar();
      await terminal.detener();
    }

    // The same folder, now in the window, on a display of the window's size.
    const pantalla = `:${90 + (process.pid % 400)}`;
    const xvfb = spawn('Xvfb', [pantalla, '-screen', '0', `${ANCHO}x${ALTO}x24`, '-nolisten', 'tcp'], { stdio: 'ignore' });
    const entorno = { ...process.env, DISPLAY: pantalla };
    delete entorno.TARVO_SIN_VENTANA;
    let hijo = null;
    let registro = '';
    try {
      for (let i = 0; i < 50 && !existsSync(`/tmp/.X11-unix/X${pantalla.slice(1)}`); i++) await esperar(100);
      hijo = spawn(ejecutable(), [], {
        env: { ...entorno, XDG_CONFIG_HOME: terminal.conf, TARVO_PUERTO: '0', TARVO_PUERTO_BLOQUEO: String(await puertoLibre()), GSETTINGS_BACKEND: 'memory' },
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      hijo.stdout.on('data', (d) => { registro += d; });
      hijo.stderr.on('data', (d) => { registro += d; });
      for (let i = 0; i < 200 && !registro.includes('[Puente] Página conectada'); i++) await esperar(100);
      assert.ok(registro.includes('[Puente] Página conectada'), `la ventana no cargó la página:\n${registro}`);
      await esperar(2000);
      for (const paso of camino.pasos) {
        xdotool(entorno, 'mousemove', String(paso.x), String(paso.y), 'click', '1');
        await esperar(500);
        if (paso.texto !== null) {
          xdotool(entorno, 'type', '--delay', '60', paso.texto);
          xdotool(entorno, 'key', 'Return');
        }
        await esperar(1200);
      }
      let copiado = null;
      for (let i = 0; i < 20 && copiado !== camino.codigo; i++) {
        copiado = portapapeles(entorno);
        if (copiado !== camino.codigo) await esperar(250);
      }
      execFileSync('import', ['-window', 'root', path.join(ARTEFACTOS, 'e2e-ventana-portapapeles.png')], { env: entorno, stdio: 'ignore' });
      assert.equal(copiado, camino.codigo, `el portapapeles no tiene el código del terminal:\n${registro}`);
    } finally {
      if (hijo && hijo.exitCode === null) {
        hijo.kill('SIGTERM');
        await new Promise((r) => { hijo.once('exit', r); setTimeout(r, 5000); });
      }
      xvfb.kill('SIGTERM');
      await terminal.cerrar?.();
    }
  });
}
