// The frame at the window's own size (1024 × 768) and at 1366 × 768, with a
// release waiting so the header carries its update button: no face scrolls
// sideways, the header stays one line, long names are shortened or shown
// whole where they belong, no label breaks a word, and nothing of the tour
// covers a dialog. Each face is photographed.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, ejecutable, iniciarTerminal, sqlite } from '../terminal.mjs';
import { quieta } from '../quieta.mjs';

const TAMANOS = [[1024, 768], [1366, 768]];
const CAJERA = { id: 'e2e-cajera', nombre: 'María Alejandra Rodríguez de Castellanos', rol: 'CAJERO', pin: '1357' };
const GERENTE = { id: 'e2e-gerente', nombre: 'Gerardo Antonio Villanueva Montenegro', rol: 'GERENTE', pin: '2468' };
// The header's normal height: one row of 44 px controls and its padding.
const ALTO_CABECERA = 64;

// The cloud stand-in publishing a newer release on the makers' web address.
async function nubeConVersion(carpeta) {
  const manifiesto = path.join(carpeta, 'version.json');
  writeFileSync(manifiesto, JSON.stringify({
    version: '9.4.0', build_date: '2026-12-01', min_version: '1.0.0', download_url: '',
    title: 'Cierres más rápidos', changelog: ['Cuadre por turno'], mandatory: false,
  }));
  const binario = path.join(path.dirname(ejecutable()), 'tarvo-nube-local');
  const hijo = spawn(binario, ['--puerto', '0', '--pagina', `/api/pos/version=${manifiesto}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  const base = await new Promise((resolve, reject) => {
    let salida = '';
    hijo.stdout.on('data', (d) => {
      salida += d;
      const m = salida.match(/^SUPABASE_URL=(\S+)$/m);
      if (m) resolve(m[1]);
    });
    hijo.once('exit', (c) => reject(new Error(`la nube local terminó (${c})`)));
  });
  return { base, cerrar: () => hijo.kill('SIGTERM') };
}

function sembrar(terminal, ...usuarios) {
  const bd = buscarBaseDatos(terminal.conf);
  assert.ok(bd, 'sin base de datos del terminal');
  for (const u of usuarios) {
    sqlite(bd, `INSERT OR REPLACE INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('${u.id}', '${u.nombre}', '${u.pin}', '${u.rol}')`);
  }
}

async function entrar(pagina, usuario) {
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click({ timeout: 10000 });
  await pagina.getByPlaceholder('****').fill(usuario.pin);
  await pagina.getByPlaceholder('****').press('Enter');
  await pagina.getByRole('button', { name: 'Menú Principal' }).waitFor({ timeout: 10000 });
}

// What the page shows, measured in the page: the sideways scroll, the
// header's height and rows, the items that leave the window, and every word
// drawn on two lines under `selectorTextos`.
async function medir(pagina, selectorTextos = null) {
  // Entry animations scale what they show: measure once they are over.
  await pagina.waitForFunction(() => document.getAnimations()
    .every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity));
  return pagina.evaluate((selector) => {
    const ancho = window.innerWidth;
    const cabecera = document.querySelector('button[aria-label="Menú Principal"]')?.closest('header');
    let filas = 0;
    let fuera = [];
    let cortados = [];
    if (cabecera) {
      const items = [...cabecera.querySelectorAll(':scope > *, :scope > div > *')]
        .filter((el) => el.getBoundingClientRect().width > 0 && !(el.tagName === 'DIV' && el.parentElement === cabecera));
      // One line: every item's middle at the same height.
      const medios = items.map((el) => { const r = el.getBoundingClientRect(); return (r.top + r.bottom) / 2; });
      filas = Math.max(...medios) - Math.min(...medios) < 6 ? 1 : 1 + Math.round((Math.max(...medios) - Math.min(...medios)) / 40);
      fuera = items.filter((el) => el.getBoundingClientRect().right > ancho + 0.5).map((el) => el.textContent || el.getAttribute('aria-label'));
      // Squeezed items: content wider than the item, or an icon shrunk away.
      // Only a long name is cut on purpose, with an ellipsis and its title.
      cortados = items.filter((el) => !el.title || !el.querySelector('.truncate'))
        .filter((el) => el.scrollWidth > el.clientWidth + 1 || [...el.querySelectorAll('svg')].some((s) => s.getBoundingClientRect().width < 12))
        .map((el) => el.textContent || el.getAttribute('aria-label') || el.title);
    }
    const partidas = [];
    for (const raiz of selector ? document.querySelectorAll(selector) : []) {
      const textos = document.createTreeWalker(raiz, NodeFilter.SHOW_TEXT);
      for (let n = textos.nextNode(); n; n = textos.nextNode()) {
        // A number and the word before it count as one: "3 de 5" must not split.
        for (const m of n.data.matchAll(/\S+(?:[\s\u00a0]+\d+)?|\d+[\s\u00a0]de[\s\u00a0]\d+/g)) {
          const r = document.createRange();
          r.setStart(n, m.index);
          r.setEnd(n, m.index + m[0].length);
          const tops = new Set([...r.getClientRects()].filter((c) => c.width > 0).map((c) => Math.round(c.top)));
          if (tops.size > 1) partidas.push(m[0]);
        }
      }
    }
    // Touch targets under 44 × 44 px, but for the corner close buttons.
    const pequenos = [...document.querySelectorAll('button')]
      .filter((b) => { const r = b.getBoundingClientRect(); return r.width > 0 && (r.width < 43.5 || r.height < 43.5); })
      .filter((b) => !/^Cerrar/.test(b.getAttribute('aria-label') ?? b.title ?? ''))
      .map((b) => `${(b.textContent.trim() || b.getAttribute('aria-label') || b.title)} ${Math.round(b.getBoundingClientRect().width)}×${Math.round(b.getBoundingClientRect().height)}`);
    return {
      pequenos,
      scroll: document.documentElement.scrollWidth,
      ancho,
      altoCabecera: cabecera ? Math.round(cabecera.getBoundingClientRect().height) : null,
      filas,
      fuera,
      cortados,
      partidas,
    };
  }, selectorTextos);
}

function comprobar(m, cara, { conCabecera = true } = {}) {
  if (process.env.TARVO_E2E_MEDIDAS) console.log(cara, JSON.stringify(m));
  assert.equal(m.scroll, m.ancho, `${cara}: la página se desplaza de lado (${m.scroll} > ${m.ancho})`);
  if (conCabecera) {
    assert.ok(m.altoCabecera <= ALTO_CABECERA, `${cara}: cabecera de ${m.altoCabecera} px`);
    assert.equal(m.filas, 1, `${cara}: la cabecera ocupa ${m.filas} filas`);
    assert.deepEqual(m.fuera, [], `${cara}: fuera de la ventana`);
    assert.deepEqual(m.cortados, [], `${cara}: apretados`);
  }
  assert.deepEqual(m.partidas, [], `${cara}: palabras partidas`);
  assert.deepEqual(m.pequenos, [], `${cara}: botones de menos de 44 px`);
}

// The rectangles of the tour's pieces that overlap a button of an open dialog.
function tapados(pagina) {
  return pagina.evaluate(() => {
    const guia = [...document.querySelectorAll('aside[aria-label^="¿Primera vez"], [role="dialog"][aria-label="Guía interactiva"], [data-testid="anillo-guia"]')];
    const botones = [...document.querySelectorAll('[data-capa-modal] button')];
    const cruza = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const r = [];
    for (const g of guia) {
      for (const b of botones) if (cruza(g.getBoundingClientRect(), b.getBoundingClientRect())) r.push(b.textContent.trim());
    }
    return { guia: guia.length, r };
  });
}

async function foto(pagina, cara, [ancho, alto]) {
  await quieta(pagina);
  await pagina.screenshot({ path: path.join(ARTEFACTOS, `e2e-marco-${cara}-${ancho}x${alto}.png`) });
}

export default function ({ prueba }) {
  for (const tamano of TAMANOS) {
    const [ancho, alto] = tamano;
    prueba(`a ${ancho}×${alto} ninguna cara se desplaza de lado, la cabecera es una línea y la guía no tapa diálogos`, async () => {
      const carpeta = mkdtempSync(path.join(tmpdir(), 'tarvo-e2e-medidas-'));
      const nube = await nubeConVersion(carpeta);
      const terminal = await iniciarTerminal({ entorno: { TARVO_WEB_URL: nube.base } });
      const nav = await abrirNavegador({ ancho, alto });
      try {
        const { pagina } = nav;
        await pagina.goto(terminal.url);
        await pagina.waitForFunction(() => window.tarvo?.App?.UpdateConfig, null, { timeout: 10000 });
        await pagina.evaluate(() => window.tarvo.App.UpdateConfig(0, '', 'token-e2e', 'sede-e2e'));
        sembrar(terminal, CAJERA, GERENTE);
        await pagina.reload();

        // The lock screen.
        await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).waitFor({ timeout: 10000 });
        comprobar(await medir(pagina, 'main, [role="radiogroup"]'), 'bloqueo', { conCabecera: false });
        await foto(pagina, 'bloqueo', tamano);

        // The cashier's frame, once the release is announced.
        await entrar(pagina, CAJERA);
        const actualizar = pagina.getByRole('button', { name: 'Actualizar (v9.4.0)' });
        await actualizar.waitFor({ timeout: 15000 });
        comprobar(await medir(pagina), 'cajera');
        const insignia = pagina.locator('header [title="María Alejandra Rodríguez de Castellanos"]');
        assert.equal(await insignia.count(), 1, 'el nombre completo en la insignia');
        assert.ok(await pagina.getByText('Tarvo POS', { exact: true }).isVisible());
        await foto(pagina, 'cajera', tamano);

        // The side menu: the whole name in its footer.
        await pagina.getByRole('button', { name: 'Menú Principal' }).click();
        const pie = pagina.getByRole('navigation', { name: 'Menú Principal' }).locator('footer');
        await pie.waitFor();
        const nombre = pie.getByText(CAJERA.nombre, { exact: true });
        assert.ok(await nombre.evaluate((el) => el.scrollHeight <= el.clientHeight + 1 && el.scrollWidth <= el.clientWidth + 1),
          'el nombre del pie se ve entero');
        comprobar(await medir(pagina, 'nav[aria-label="Menú Principal"]'), 'menú', { conCabecera: false });
        await foto(pagina, 'menu', tamano);
        await pagina.keyboard.press('Escape');

        // The update dialog while the tour's invitation is pending.
        const invitacion = pagina.locator('aside[aria-label^="¿Primera vez"]');
        await invitacion.waitFor();
        await actualizar.click();
        const dialogo = pagina.getByRole('dialog', { name: 'Actualización Disponible' });
        await dialogo.getByRole('button', { name: 'Actualizar y Reiniciar' }).waitFor();
        assert.deepEqual((await tapados(pagina)).r, [], 'la guía tapa botones del diálogo');
        comprobar(await medir(pagina), 'diálogo de actualización');
        await foto(pagina, 'actualizacion', tamano);
        await dialogo.getByRole('button', { name: 'Recordar más tarde' }).click();
        await invitacion.waitFor();

        // The tour's card: its header keeps words and the count whole.
        await invitacion.getByRole('button', { name: 'Ver guía rápida' }).click();
        const tarjeta = pagina.getByRole('dialog', { name: 'Guía interactiva' });
        await tarjeta.waitFor();
        comprobar(await medir(pagina, '[role="dialog"][aria-label="Guía interactiva"]'), 'tarjeta de la guía');
        await foto(pagina, 'guia', tamano);
        await tarjeta.getByRole('button', { name: 'Saltar' }).click();

        // The manager's frame and the administration window.
        await pagina.getByRole('button', { name: 'Menú Principal' }).click();
        await pagina.getByRole('button', { name: 'Cerrar Sesión' }).click();
        await entrar(pagina, GERENTE);
        await actualizar.waitFor({ timeout: 15000 });
        comprobar(await medir(pagina), 'gerente');
        await foto(pagina, 'gerente', tamano);

        await pagina.getByRole('button', { name: 'Menú Principal' }).click();
        await pagina.getByRole('button', { name: 'Configuraciones' }).click();
        await pagina.getByLabel('PIN de gerente').fill(GERENTE.pin);
        await pagina.getByRole('button', { name: 'Confirmar' }).click();
        const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
        await ventana.waitFor({ timeout: 10000 });
        comprobar(await medir(pagina, 'nav[aria-label="Secciones de administración"]'), 'administración');
        assert.deepEqual((await tapados(pagina)).r, [], 'la guía tapa botones de la administración');
        await foto(pagina, 'administracion', tamano);
      } finally {
        await nav.cerrar();
        await terminal.cerrar();
        nube.cerrar();
        rmSync(carpeta, { recursive: true, force: true });
      }
    });
  }
}
