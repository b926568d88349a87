// The pairing code's copy button in the real window: the native web view,
// not Chromium, must let the page write to the system clipboard. No tool
// reads the window's page, so the road is walked twice: first in Chromium
// at the window's own size, to learn where each control lies and which code
// the panel shows, then in the real window under a virtual display, with
// real pointer clicks and keys at those places; the clipboard is read back
// with xclip. Each step waits in the window for as much of the screen to
// change as changed in Chromium, then for the screen to hold still: fixed
// pauses missed the main screen on a loaded machine.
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

// A screen as raw RGB bytes, from a PNG or from the virtual display.
function rgbDePng(png) {
  return execFileSync('convert', ['png:-', '-depth', '8', 'rgb:-'], { input: png, maxBuffer: 32 << 20 });
}
function capturaPantalla(entorno) {
  return execFileSync('import', ['-window', 'root', '-depth', '8', 'rgb:-'], { env: entorno, maxBuffer: 32 << 20 });
}

// The share of pixels that differ between two screens of the same size.
function fraccionCambiada(a, b) {
  if (!a || !b || a.length !== b.length) return 1;
  let distintos = 0;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) distintos++;
  }
  return distintos / (a.length / 3);
}

// Until the page holds still: no finite animation running and two screens
// in a row the same (caret and endless animations left out of them).
async function quieta(pagina, limiteMs = 15000) {
  await pagina.waitForFunction(() => document.getAnimations()
    .every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity), null, { timeout: limiteMs });
  const fin = Date.now() + limiteMs;
  const captura = () => pagina.screenshot({ animations: 'disabled' });
  for (let ultima = await captura(); ;) {
    const ahora = await captura();
    if (ahora.equals(ultima)) return;
    if (Date.now() > fin) throw new Error('la página no se quedó quieta');
    ultima = ahora;
  }
}
const pantallaQuieta = async (pagina) => {
  await quieta(pagina);
  return rgbDePng(await pagina.screenshot());
};

// The road in Chromium: each step is a click at a control, optionally
// followed by typed text and Enter, with the share of the screen that the
// click (before typing) and the step changed once the page settled. Each
// step starts once the control it clicks is on screen and the page is still.
async function aprenderCamino(pagina) {
  const pasos = [];
  const pulsar = async (localizador, texto = null) => {
    const punto = await centro(localizador);
    let antes = await pantallaQuieta(pagina);
    await localizador.click();
    let cambioClic = 0;
    if (texto !== null) {
      await localizador.fill('');
      const tras = await pantallaQuieta(pagina);
      cambioClic = fraccionCambiada(antes, tras);
      await localizador.fill(texto);
      antes = await pantallaQuieta(pagina);
      await localizador.press('Enter');
    }
    pasos.push({ ...punto, texto, cambioClic, cambio: fraccionCambiada(antes, await pantallaQuieta(pagina)) });
  };
  await pulsar(pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }));
  await pulsar(pagina.getByPlaceholder('****'), PIN_GERENTE);
  await pulsar(pagina.getByRole('button', { name: 'Menú Principal' }));
  await pulsar(pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Configuraciones' }));
  await pulsar(pagina.getByPlaceholder('••••'), PIN_GERENTE);
  const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
  await pulsar(ventana.getByRole('button', { name: 'Terminal Mesero' }));
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  const titulo = ventana.getByRole('heading', { name: 'Terminal Mesero' });
  // The invitation, when it is shown, comes with the panel or before it.
  await invitacion.or(titulo).first().waitFor({ timeout: 15000 });
  if (await invitacion.isVisible()) await pulsar(invitacion);
  await titulo.waitFor();
  const codigo = ventana.getByLabel('Código del terminal');
  await pagina.waitForFunction((el) => el && el.textContent.trim() !== '——', await codigo.elementHandle(), { timeout: 10000 });
  await quieta(pagina);
  pasos.push({ ...(await centro(ventana.getByRole('button', { name: 'Copiar código' }))), texto: null, cambio: 0 });
  return { pasos, codigo: (await codigo.textContent()).trim() };
}

function xdotool(entorno, ...args) {
  execFileSync('xdotool', args, { env: entorno, stdio: 'ignore' });
}

// Waits until at least half the share of the screen that the step changed
// in Chromium differs from `antes` (the two engines draw the same layout,
// not the same pixels), then until three captures in a row differ by no
// more than a caret or a spinner. A step that changed next to nothing waits
// only for the screen to settle.
async function esperarPaso(entorno, antes, cambio, limiteMs = 30000) {
  const fin = Date.now() + limiteMs;
  const umbral = cambio >= 0.02 ? cambio / 2 : 0;
  let ultima = capturaPantalla(entorno);
  while (umbral && fraccionCambiada(antes, ultima) < umbral && Date.now() < fin) {
    await esperar(200);
    ultima = capturaPantalla(entorno);
  }
  for (let iguales = 0; iguales < 2 && Date.now() < fin;) {
    await esperar(300);
    const ahora = capturaPantalla(entorno);
    iguales = fraccionCambiada(ultima, ahora) < 0.003 ? iguales + 1 : 0;
    ultima = ahora;
  }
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
      // A bound for a window that never loads: a loaded machine takes its time.
      for (let i = 0; i < 900 && !registro.includes('[Puente] Página conectada'); i++) await esperar(100);
      assert.ok(registro.includes('[Puente] Página conectada'), `la ventana no cargó la página:\n${registro}`);
      await esperarPaso(entorno, null, 0);
      for (const paso of camino.pasos) {
        let antes = capturaPantalla(entorno);
        xdotool(entorno, 'mousemove', String(paso.x), String(paso.y), 'click', '1');
        if (paso.texto !== null) {
          // The field has the focus once the click's paint is in.
          await esperarPaso(entorno, antes, paso.cambioClic);
          xdotool(entorno, 'type', '--delay', '60', paso.texto);
          antes = capturaPantalla(entorno);
          xdotool(entorno, 'key', 'Return');
        }
        await esperarPaso(entorno, antes, paso.cambio);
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
