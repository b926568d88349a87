// The whole self-update road on the real executable: the stand-in publishes a
// manifest and a signed package, the page shows the banner and the dialog,
// the download reports its progress, and the updater puts the package in
// place of a copy of the terminal in a temporary folder and starts it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { generateKeyPairSync, sign } from 'node:crypto';
import {
  chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, ejecutable, iniciarTerminal, buscarBaseDatos, puertoLibre, sqlite } from '../terminal.mjs';
import { esperar } from '../espera.mjs';

const nubeLocal = () => path.join(path.dirname(ejecutable()), 'tarvo-nube-local');

// The banner lives on the main screen: the terminal is linked first (the
// lock screen shows for a moment before the settings are read, so its
// heading proves nothing), then a seeded cashier signs in by PIN.
async function entrarComoCajera(pagina, terminal) {
  await pagina.goto(terminal.url);
  await pagina.waitForFunction(() => window.tarvo?.App?.UpdateConfig, null, { timeout: 10000 });
  await pagina.evaluate(() => window.tarvo.App.UpdateConfig(0, '', 'token-e2e', 'sede-e2e'));
  const bd = buscarBaseDatos(terminal.conf);
  assert.ok(bd, 'sin base de datos del terminal');
  sqlite(bd, "INSERT OR REPLACE INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('e2e-act', 'Cajera E2E', '2468', 'CAJERO')");
  await pagina.reload();
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click({ timeout: 10000 });
  await pagina.getByPlaceholder('****').fill('2468');
  await pagina.getByPlaceholder('****').press('Enter');
  await pagina.getByRole('button', { name: 'Menú Principal' }).waitFor({ timeout: 10000 });
}

async function iniciarNube(args) {
  const hijo = spawn(nubeLocal(), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let errores = '';
  hijo.stderr.on('data', (d) => { errores += d; });
  await new Promise((resolve, reject) => {
    let salida = '';
    hijo.stdout.on('data', (d) => { salida += d; if (salida.includes('SUPABASE_KEY=')) resolve(); });
    hijo.once('exit', (c) => reject(new Error(`la nube local terminó (${c}): ${errores}`)));
  });
  return hijo;
}

export default function ({ prueba }) {
  prueba('actualización: banner, diálogo, descarga con avance e instalación sobre un programa de prueba', async () => {
    const carpeta = mkdtempSync(path.join(tmpdir(), 'tarvo-e2e-act-'));
    const programa = path.join(carpeta, 'instalado', 'tarvo-pos');
    mkdirSync(path.dirname(programa));
    copyFileSync(ejecutable(), programa);
    chmodSync(programa, 0o755);

    // The "new version": a small program that leaves a mark when it starts.
    const marca = path.join(carpeta, 'version-nueva-arrancada');
    const paquete = Buffer.from(`#!/bin/sh\necho "arrancó" > '${marca}'\nexit 0\n${'# relleno\n'.repeat(160000)}`);
    const { privateKey, publicKey } = generateKeyPairSync('ed25519');
    writeFileSync(path.join(carpeta, 'paquete'), paquete);
    writeFileSync(path.join(carpeta, 'paquete.sig'), sign(null, paquete, privateKey));

    const puerto = await puertoLibre();
    const base = `http://127.0.0.1:${puerto}`;
    const objeto = '/storage/v1/object/public/pos-releases/tarvo-pos-1.1.0';
    writeFileSync(path.join(carpeta, 'version.json'), JSON.stringify({
      version: '1.1.0',
      build_date: '2026-12-01',
      min_version: '1.0.0',
      download_url: base + objeto,
      title: 'Cierres más rápidos',
      changelog: ['Cuadre por turno', 'Menos espera al imprimir'],
      mandatory: false,
    }));
    const nube = await iniciarNube([
      '--puerto', String(puerto),
      '--pagina', `/api/pos/version=${path.join(carpeta, 'version.json')}`,
      '--objeto', `pos-releases/tarvo-pos-1.1.0=${path.join(carpeta, 'paquete')}`,
      '--objeto', `pos-releases/tarvo-pos-1.1.0.sig=${path.join(carpeta, 'paquete.sig')}`,
      // Long enough to see the dialog downloading.
      '--demora', `${objeto}=1500`,
    ]);

    const anterior = process.env.TARVO_EJECUTABLE;
    process.env.TARVO_EJECUTABLE = programa;
    let terminal;
    try {
      terminal = await iniciarTerminal({
        entorno: {
          TARVO_WEB_URL: base,
          TARVO_CLAVE_ACTUALIZACION: publicKey.export({ type: 'spki', format: 'pem' }),
          TMPDIR: carpeta,
        },
      });
    } finally {
      if (anterior === undefined) delete process.env.TARVO_EJECUTABLE;
      else process.env.TARVO_EJECUTABLE = anterior;
    }
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await entrarComoCajera(pagina, terminal);
      assert.equal(await pagina.evaluate(() => window.tarvo.App.GetAppVersion()), '1.0.99');

      const banner = pagina.getByRole('complementary', { name: 'Actualización Disponible' });
      await banner.waitFor({ timeout: 15000 });
      assert.match(await banner.textContent(), /v1\.1\.0/);
      assert.match(await banner.textContent(), /Cierres más rápidos/);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-actualizacion-banner.png') });

      await pagina.evaluate(() => {
        window.__progreso = [];
        window.tarvo.eventos.on('update_progress', (p) => window.__progreso.push(p));
      });
      await banner.getByRole('button', { name: 'Actualizar ahora' }).click();
      const dialogo = pagina.getByRole('dialog', { name: 'Actualización Disponible' });
      await dialogo.waitFor();
      assert.equal(await banner.count(), 0);
      assert.deepEqual(await dialogo.getByRole('listitem').allTextContents(), ['Cuadre por turno', 'Menos espera al imprimir']);
      assert.match(await dialogo.textContent(), /Versión Actual\s*v1\.0\.99/);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-actualizacion-dialogo.png') });

      await dialogo.getByRole('button', { name: 'Actualizar y Reiniciar' }).click();
      await dialogo.getByText('Descargando actualización...').waitFor();
      assert.equal(await dialogo.getByRole('button', { name: 'Cerrar ventana' }).count(), 0);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-actualizacion-descargando.png') });

      await dialogo.getByText('Instalando actualización...').waitFor({ timeout: 15000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-actualizacion-instalando.png') });

      const progreso = await pagina.evaluate(() => window.__progreso);
      assert.deepEqual(progreso[0], { percent: 0, bytes: 0, total: 0, status: 'downloading', message: 'Iniciando descarga...' });
      const avances = progreso.filter((p) => p.status === 'downloading' && p.bytes > 0);
      assert.ok(avances.length >= 1, JSON.stringify(progreso));
      const ultimo = avances.at(-1);
      assert.equal(ultimo.bytes, paquete.length);
      assert.equal(ultimo.total, paquete.length);
      assert.equal(ultimo.percent, 100);
      assert.equal(ultimo.message, '1.5 MB / 1.5 MB');
      assert.deepEqual(progreso.at(-1), {
        percent: 100, bytes: paquete.length, total: paquete.length, status: 'installing',
        message: 'Instalando actualización y reiniciando sistema...',
      });

      // The terminal ends by itself; the updater replaces it and starts the new one.
      await esperar(async () => {
        try { await fetch(`${terminal.origen}/api/operaciones`); return false; } catch { return true; }
      }, 'el terminal se cierra');
      await esperar(() => existsSync(marca), 'la versión nueva arranca');
      assert.equal(readFileSync(marca, 'utf8'), 'arrancó\n');
      assert.ok(readFileSync(programa).equals(paquete), 'el programa quedó reemplazado por el paquete verificado');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      nube.kill('SIGTERM');
      rmSync(carpeta, { recursive: true, force: true });
    }
  });
}
