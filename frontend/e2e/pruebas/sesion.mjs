// Sign-in at the real terminal: by PIN on a seeded database, reaching the
// frame and signing out; by e-mail and password against the cloud stand-in
// when the terminal can be pointed at it.
import assert from 'node:assert/strict';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal, buscarBaseDatos, sqlite as sql } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { omitir } from '../omitir.mjs';

const PIN = '1357';


// The terminal with its lock screen up. The lock screen shows for a moment
// before the settings are read, so its heading proves nothing: a terminal
// that can be linked is linked with a test credential first, then reloaded.
async function llegarAlBloqueo(pagina, terminal) {
  // Going to the same page with only a new fragment would not reload it.
  if (!pagina.url().startsWith(terminal.origen)) await pagina.goto(terminal.url);
  await pagina.waitForFunction(() => window.tarvo?.App, null, { timeout: 10000 });
  await pagina.evaluate(async () => {
    const app = window.tarvo.App;
    if (typeof app.UpdateConfig === 'function') await app.UpdateConfig(0, '', 'token-e2e', 'sede-e2e');
  });
  await pagina.reload();
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).waitFor({ timeout: 10000 });
}

// Signs a seeded cashier in by PIN and waits for the frame; for the tests
// that need the frame rather than the sign-in.
export async function entrarAlMarco(pagina, terminal) {
  await llegarAlBloqueo(pagina, terminal);
  const bd = buscarBaseDatos(terminal.conf);
  assert.ok(bd, 'sin base de datos del terminal');
  sql(bd, `INSERT OR REPLACE INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('e2e-cajera', 'Cajera E2E', '${PIN}', 'CAJERO')`);
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
  await pagina.getByPlaceholder('****').fill(PIN);
  await pagina.getByPlaceholder('****').press('Enter');
  await pagina.getByRole('button', { name: 'Menú Principal' }).waitFor({ timeout: 10000 });
}

export default function ({ prueba }) {
  prueba('entra con el PIN de una base sembrada, llega al marco y al salir vuelve al bloqueo', async () => {
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await llegarAlBloqueo(pagina, terminal);
      const bd = buscarBaseDatos(terminal.conf);
      assert.ok(bd, 'sin base de datos del terminal');
      sql(bd, `INSERT INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('e2e-cajera', 'Cajera E2E', '${PIN}', 'CAJERO')`);

      await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
      const campo = pagina.getByPlaceholder('****');
      await campo.fill('0000');
      await campo.press('Enter');
      await pagina.getByRole('alert').filter({
        hasText: 'PIN incorrecto o no sincronizado. Intenta iniciar con tu correo la primera vez.',
      }).waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-sesion-bloqueo-pin.png') });

      await campo.fill(` ${PIN} `);
      await campo.press('Enter');
      const menu = pagina.getByRole('button', { name: 'Menú Principal' });
      await menu.waitFor({ timeout: 10000 });
      // The PIN kept in the clear is now a bcrypt hash.
      assert.match(sql(bd, "SELECT pin_hash FROM Usuarios WHERE id = 'e2e-cajera'"), /^\$2b\$10\$/);

      await menu.click();
      const lateral = pagina.getByRole('navigation', { name: 'Menú Principal' });
      await lateral.getByText('Cajera E2E').waitFor();
      await lateral.getByRole('button', { name: 'Cerrar Sesión' }).click();
      await pagina.getByRole('heading', { name: 'Bloqueo de Caja' }).waitFor();
      assert.equal(await pagina.getByPlaceholder('****').inputValue(), '');

      // Signed in again with the hashed PIN.
      await pagina.getByPlaceholder('****').fill(PIN);
      await pagina.getByRole('button', { name: 'Iniciar Sesión' }).click();
      await menu.waitFor({ timeout: 10000 });
      assert.ok(!terminal.errores().includes(PIN), 'el PIN aparece en el registro del terminal');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('entra con correo y contraseña contra la nube local y sale', async () => {
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await llegarAlBloqueo(pagina, terminal);
      await pagina.getByPlaceholder('Correo electrónico').fill(` ${nube.DEMO_CORREO.toUpperCase()} `);
      await pagina.getByPlaceholder('Contraseña').fill(nube.DEMO_CONTRASENA);
      await pagina.getByPlaceholder('Contraseña').press('Enter');
      const menu = pagina.getByRole('button', { name: 'Menú Principal' });
      const error = pagina.getByRole('alert');
      await menu.or(error).first().waitFor({ timeout: 15000 });
      if (await error.isVisible()) {
        const texto = await error.textContent();
        assert.fail(`el inicio por correo falló: ${texto}`);
      }
      await menu.click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cerrar Sesión' }).click();
      await pagina.getByRole('heading', { name: 'Bloqueo de Caja' }).waitFor();
      assert.equal(await pagina.getByPlaceholder('Correo electrónico').inputValue(), '');
      const log = terminal.errores();
      assert.ok(!log.includes(nube.DEMO_CONTRASENA), 'la contraseña aparece en el registro del terminal');
      // The cloud sign-in left the user and its PIN for offline use.
      nube.cerrar();
      await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
      await pagina.getByPlaceholder('****').fill(nube.DEMO_PIN);
      await pagina.getByPlaceholder('****').press('Enter');
      await menu.waitFor({ timeout: 10000 });
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
