// A newcomer's first road, started as `make run` starts it (the demo cloud,
// then the terminal pointed at it): the setup wizard, the reload, the lock
// screen, a cashier's PIN, the frame.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, iniciarTerminal, buscarBaseDatos, puertoLibre, sqlite as sql } from '../terminal.mjs';

// The "NAME=value" lines the script prints about the demo cloud.
const anunciados = (salida) => Object.fromEntries(
  salida.split('\n').map((l) => l.trim().match(/^(SUPABASE_URL|DEMO_[A-Z0-9_]+)=(.*)$/)).filter(Boolean).map((m) => [m[1], m[2]]));


export default function ({ prueba }) {
  prueba('de una base nueva: asistente, sede, recarga, PIN de cajero y marco', async () => {
    const terminal = await iniciarTerminal({
      programa: ['bash', path.join(RAIZ_PROYECTO, 'scripts', 'ejecutar')],
      entorno: { TARVO_PUERTO_NUBE: String(await puertoLibre()), SUPABASE_URL: '' },
    });
    const nav = await abrirNavegador();
    try {
      const nube = anunciados(terminal.salida());
      assert.ok(nube.SUPABASE_URL && nube.DEMO_CORREO && nube.DEMO_CONTRASENA && nube.DEMO_PIN_CAJERO_2,
        `el arranque no anunció la nube de demostración:\n${terminal.salida()}`);
      const { pagina } = nav;
      await pagina.goto(terminal.url);
      const correo = pagina.getByLabel('Correo Electrónico (Admin)');
      await correo.waitFor({ timeout: 15000 });

      // A wrong password is said in the alert and keeps the wizard on step 1.
      await correo.fill(nube.DEMO_CORREO);
      await pagina.getByLabel('Contraseña').fill('no-es-la-clave');
      await pagina.getByRole('button', { name: 'Iniciar Sesión' }).click();
      await pagina.getByText('Credenciales inválidas o sin acceso').waitFor();
      await pagina.getByRole('button', { name: 'Entendido' }).click();

      await pagina.getByLabel('Contraseña').fill(nube.DEMO_CONTRASENA);
      await pagina.getByRole('button', { name: 'Iniciar Sesión' }).click();
      const sedes = pagina.getByRole('radiogroup', { name: 'Selecciona la Sede de esta Caja' });
      await sedes.waitFor({ timeout: 15000 });
      assert.equal(await sedes.getByRole('radio', { name: 'Sede Principal' }).getAttribute('aria-checked'), 'true');
      await sedes.getByRole('radio', { name: 'Sede Centro' }).click();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-asistente-sede.png') });
      await pagina.getByRole('button', { name: 'Finalizar Configuración' }).click();

      // The page reloads onto the lock screen of a linked till.
      const pin = pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' });
      await pin.waitFor({ timeout: 20000 });
      const bd = buscarBaseDatos(terminal.conf);
      assert.ok(bd, 'sin base de datos del terminal');
      assert.equal(sql(bd, 'SELECT sede_id FROM Configuracion_Local WHERE id = 1'), '6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b02');
      // The wizard pulled the company: the chosen branch's products are for sale.
      assert.equal(sql(bd, 'SELECT COUNT(*) FROM Productos'), '19');
      assert.equal(sql(bd, 'SELECT group_concat(nombre, \'|\') FROM (SELECT nombre FROM Productos WHERE activo = 0 ORDER BY nombre)'),
        'Hamburguesa Clásica|Torta Tres Leches');
      // The session lives in the credential store, never in the settings row.
      assert.equal(sql(bd, "SELECT IFNULL(master_key, '') FROM Configuracion_Local WHERE id = 1"), '');

      await pin.click();
      await pagina.getByPlaceholder('****').fill(nube.DEMO_PIN_CAJERO_2);
      await pagina.getByPlaceholder('****').press('Enter');
      const menu = pagina.getByRole('button', { name: 'Menú Principal' });
      await menu.waitFor({ timeout: 15000 });
      // The demo cloud's rate, fetched during setup, is the header's.
      const tasa = JSON.parse(readFileSync(path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json'), 'utf8'))
        .tablas.tasa_cambiaria[0].tasa_bcv;
      const puntos = Number(sql(bd, 'SELECT IFNULL(puntos_ajuste, 0) FROM Configuracion_Local WHERE id = 1'));
      const esperada = (tasa + puntos).toLocaleString('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
      await pagina.getByTitle(`Tasa oficial de cambio en POS: Bs ${esperada}`).waitFor({ timeout: 10000 });
      await menu.click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByText('Carlos Cajero').waitFor();

      // Still linked after another reload: the wizard does not come back.
      await pagina.reload();
      await pagina.getByRole('heading', { name: 'Bloqueo de Caja' }).waitFor({ timeout: 15000 });
      assert.equal(await pagina.getByLabel('Correo Electrónico (Admin)').count(), 0);

      const log = terminal.errores();
      for (const secreto of [nube.DEMO_CONTRASENA, nube.DEMO_PIN_CAJERO_2])
        assert.ok(!log.includes(secreto), 'un secreto aparece en el registro del terminal');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
