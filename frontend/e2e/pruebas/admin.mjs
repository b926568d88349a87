// The administration window: its cloud-link section photographed, and, on a
// terminal that can approve a manager's PIN, opened from the menu, used to
// unlink the terminal and followed through the reload.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { avisosDe, esperarAvisos } from '../avisos.mjs';
import { servirPaginaPrueba } from '../paginas.mjs';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal, buscarBaseDatos, sqlite } from '../terminal.mjs';
import { quieta } from '../quieta.mjs';

export const PIN_GERENTE = '2468';


export const servirPagina = () => servirPaginaPrueba('admin');

// A local manager whose PIN approves on this terminal. False when the
// terminal has no user table to hold one.
export function sembrarGerente(terminal) {
  const bd = buscarBaseDatos(terminal.conf);
  if (!bd || !existsSync('/usr/bin/sqlite3')) return false;
  // A manager of no branch approves at every terminal; older schemas lack
  // the branch column.
  const filas = [
    `INSERT OR REPLACE INTO Usuarios (id, nombre, pin_hash, rol, sede_id) VALUES ('e2e-gerente', 'Gerente E2E', '${PIN_GERENTE}', 'GERENTE', '');`,
    `INSERT OR REPLACE INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('e2e-gerente', 'Gerente E2E', '${PIN_GERENTE}', 'GERENTE');`,
  ];
  for (const sql of filas) {
    try {
      sqlite(bd, sql);
      return true;
    } catch { /* try the next form */ }
  }
  return false;
}

// Reaches the main screen: links the terminal and signs in by PIN when the
// page first shows the setup or lock face. A terminal that does not get
// there fails the road with the reason.
export async function abrirMarco(pagina, terminal) {
  // Only a new fragment on the same page would not load it again.
  if (pagina.url().startsWith(terminal.origen)) await pagina.reload();
  else await pagina.goto(terminal.url);
  await pagina.waitForFunction(() => window.tarvo?.App, null, { timeout: 10000 });
  const menu = pagina.getByRole('button', { name: 'Menú Principal' });
  const bloqueo = pagina.getByRole('heading', { name: 'Bloqueo de Caja' });
  // The lock face shows before the settings are read; ask them directly so a
  // terminal not yet linked is linked before any face is trusted.
  const configurado = await pagina.evaluate(async () => {
    const c = await window.tarvo.App.GetConfig?.().catch(() => null);
    return Boolean(c?.master_key) && c.sede_id !== 'sede-default';
  });
  if (!configurado) {
    const vinculado = await pagina.evaluate(async () => {
      const app = window.tarvo.App;
      if (typeof app.UpdateConfig !== 'function') return false;
      await app.UpdateConfig(0, '', 'token-e2e', 'sede-e2e');
      return true;
    });
    if (!vinculado) throw new Error('el terminal no está vinculado y no ofrece UpdateConfig');
    await pagina.reload();
    await pagina.waitForFunction(() => window.tarvo?.App, null, { timeout: 10000 });
  }
  try { await menu.or(bloqueo).first().waitFor({ timeout: 10000 }); } catch { throw new Error('vinculado, no muestra ni bloqueo ni pantalla principal'); }
  if (await menu.isVisible()) return;
  if (!sembrarGerente(terminal)) throw new Error('sin tabla de usuarios donde sembrar un gerente');
  if (!(await pagina.evaluate(() => typeof window.tarvo.App.LoginConPin === 'function'))) throw new Error('el terminal no ofrece LoginConPin');
  await pagina.getByText('PIN (Offline Seguro)', { exact: true }).click();
  await pagina.getByPlaceholder('****').fill(PIN_GERENTE);
  await pagina.getByRole('button', { name: 'Iniciar Sesión' }).click();
  try { await menu.waitFor({ timeout: 10000 }); } catch { throw new Error('el PIN del gerente sembrado no abre la caja'); }
}

// Types a manager's PIN into the approval dialog. False when the page has
// no PIN dialog yet.
export async function aprobarComoGerente(pagina) {
  const pin = pagina.getByPlaceholder('••••');
  try { await pin.waitFor({ timeout: 5000 }); } catch { return false; }
  await pin.fill(PIN_GERENTE);
  await pin.press('Enter');
  await pin.waitFor({ state: 'detached', timeout: 10000 });
  return true;
}

export default function ({ prueba }) {
  prueba('la sección "Enlace Cloud" muestra el código enmascarado y vincula con puntos, código y sede', async () => {
    const servida = await servirPagina();
    const nav = await abrirNavegador();
    try {
      const p = nav.pagina;
      await p.goto(`${servida.url}?pestana=nube`);
      const ventana = p.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
      await ventana.waitFor();
      const campo = ventana.getByLabel('Código de Enlace / Master Key');
      await p.waitForFunction(() => document.getElementById('enlace-codigo')?.value !== '');
      assert.equal(await campo.getAttribute('type'), 'password');
      assert.equal(await ventana.getByLabel('Sede ID (Detectado Automáticamente)').inputValue(), '7c1e4b2a-sede-centro');
      assert.equal(await ventana.getByRole('button', { name: 'Enlace Cloud' }).getAttribute('aria-current'), 'page');
      await quieta(p);
      await p.screenshot({ path: path.join(ARTEFACTOS, 'e2e-admin-enlace-cloud.png') });

      await ventana.getByRole('button', { name: 'Vincular Terminal' }).click();
      await p.getByRole('status').filter({ hasText: 'Configuración guardada.' }).waitFor();
      const vinculo = await p.evaluate(() => window.llamadas.find(([op]) => op === 'UpdateConfig'));
      assert.deepEqual(vinculo, ['UpdateConfig', 0.5, '', 'eyJhbGciOiJIUzI1NiJ9.sesion-de-prueba', '7c1e4b2a-sede-centro']);

      await ventana.getByRole('button', { name: 'Base de Datos' }).click();
      assert.equal(await ventana.getByRole('region', { name: 'Base de Datos' }).innerHTML(), '');

      await ventana.getByRole('button', { name: 'Configuración Básica' }).click();
      await ventana.getByRole('region', { name: 'Tarvo POS Desktop' }).getByText('v1.0.99').waitFor();
      assert.equal(await ventana.getByLabel('Modo de Operación (Rubro)').inputValue(), 'Restaurante');
      assert.equal(await ventana.getByLabel('Moneda Principal').inputValue(), 'USD');
      await p.screenshot({ path: path.join(ARTEFACTOS, 'e2e-admin-basica.png') });
    } finally {
      await nav.cerrar();
      await servida.cerrar();
    }
  });

  prueba('con el PIN del gerente se abre la administración, se desvincula y la página recarga', async () => {
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await abrirMarco(pagina, terminal);
      assert.ok(sembrarGerente(terminal), 'sin tabla de usuarios donde sembrar un gerente');
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Configuraciones' }).click();
      assert.ok(await aprobarComoGerente(pagina), 'sin diálogo de PIN de gerente');

      const ventana = pagina.getByRole('dialog', { name: 'Backoffice (Gerencia)' });
      await ventana.waitFor({ timeout: 5000 });
      assert.equal(await ventana.getByRole('button', { name: 'Impresoras' }).getAttribute('aria-current'), 'page');
      await ventana.getByRole('button', { name: 'Enlace Cloud' }).click();
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-admin-enlace-cloud-terminal.png') });

      assert.ok(await pagina.evaluate(() => typeof window.tarvo.App.DesvincularTerminal === 'function'), 'el terminal no ofrece DesvincularTerminal');
      // On a slow machine the reload may take the notice away before a look
      // finds it.
      const avisos = await avisosDe(pagina);
      const desde = avisos.textos.length;
      const recarga = pagina.waitForEvent('load', { timeout: 30000 });
      await ventana.getByRole('button', { name: 'Desvincular este Terminal' }).click();
      assert.ok(await aprobarComoGerente(pagina));
      await recarga;
      await esperarAvisos(avisos, ['Terminal desvinculado. Reiniciando...'], desde, 0);
      await pagina.waitForFunction(() => window.tarvo?.App, null, { timeout: 10000 });
      const ajustes = await pagina.evaluate(() => window.tarvo.App.GetConfig?.());
      if (ajustes) {
        assert.equal(ajustes.master_key, '');
        assert.equal(ajustes.sede_id, '');
      }
      const asistente = pagina.getByRole('heading', { name: 'Bienvenido a Tarvo POS' });
      await asistente.waitFor({ timeout: 5000 }).catch(() => assert.fail('tras recargar no hay asistente de configuración'));
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-admin-tras-desvincular.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
