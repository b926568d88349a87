// The tips screen in the real terminal: this till's two tipped sales (cash
// and card), the branch's other tills from the cloud stand-in, the payment
// editor with the reload after its save, and this till's tips with the
// warning once the cloud is out of reach.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, buscarBaseDatos, iniciarTerminal, sqlite } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const SEMILLA = path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json');
const PIN_GERENTE = '1357';
const AVISO = 'Sin conexión estable con la nube. Se muestran únicamente las propinas de esta caja.';

function hoyEnCaracas(hora) {
  const d = new Date(Date.now() - 4 * 3600 * 1000);
  return `${d.toISOString().slice(0, 10)}T${hora}-04:00`;
}

// The screen's "Hoy" is the machine's date, which keeps the company's time;
// the sales sit at its noon.
const hoyLocal = () => hoyEnCaracas('12:00:00');

const siembra = (sede) => {
  const hoy = hoyLocal();
  return `
INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesero_nombre, total, tasa_bcv, propina, tipo, estado, fecha_creacion, fecha_cierre)
  VALUES ('e2e-prop-efectivo', '${sede}', 'e2e-cajera', 'Cliente Efectivo', 'Luis Mesonero', 22, 40, 2, 'mesa', 'cobrado', '${hoy}', '${hoy}'),
         ('e2e-prop-tarjeta', '${sede}', 'e2e-cajera', 'Cliente Tarjeta', '', 33, 40, 3, 'venta_rapida', 'cobrado', '${hoy}', '${hoy}');
INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('e2e-prop-p1', 'e2e-prop-efectivo', 'Efectivo USD', 22),
  ('e2e-prop-p2', 'e2e-prop-tarjeta', 'Punto de Venta', 33);
`;
};

const tarjeta = (pagina, titulo) => pagina.locator('section').filter({ has: pagina.getByRole('heading', { name: titulo, exact: true }) });
const filas = (pagina) => pagina.locator('[data-tour="propinas-tabla"] tbody tr');

export default function ({ prueba }) {
  prueba('las propinas de esta caja y de la sede, el editor de pagos y el respaldo local sin nube', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = JSON.parse(readFileSync(SEMILLA, 'utf8')).tablas;
    const sede = demo.sedes[0].id;
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    let nubeAbierta = true;
    try {
      const { pagina } = nav;
      await entrarAlMarco(pagina, terminal);
      const bd = buscarBaseDatos(terminal.conf);
      sqlite(bd, siembra(sede));
      const sesion = await (await fetch(`${nube.SUPABASE_URL}/auth/v1/token?grant_type=password`, {
        method: 'POST',
        headers: { apikey: nube.SUPABASE_KEY, 'Content-Type': 'application/json' },
        body: JSON.stringify({ email: nube.DEMO_CORREO, password: nube.DEMO_CONTRASENA }),
      })).json();
      await pagina.evaluate(async ([t, s]) => { await window.tarvo.App.UpdateConfig(0, '', t, s); }, [sesion.access_token, sede]);
      sqlite(bd, `UPDATE Configuracion_Local SET empresa_id = '${demo.empresas[0].id}' WHERE id = 1`);
      const cargas = [];
      pagina.on('request', (r) => { if (r.url().includes('ObtenerPropinasCaja')) cargas.push(r.postData() ?? ''); });

      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Propinas' }).click();
      await pagina.getByRole('heading', { name: 'Propinas en Caja' }).waitFor();
      const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
      if (await invitacion.isVisible()) await invitacion.click();

      // This till: 5.00 in tips, 2.00 in the drawer and 3.00 by card, one cashier.
      await filas(pagina).filter({ hasText: 'Cliente Tarjeta' }).waitFor({ timeout: 10000 });
      assert.equal(await filas(pagina).count(), 2);
      await tarjeta(pagina, 'Total Propinas').getByText('$5,00').waitFor();
      await tarjeta(pagina, 'Efectivo en Caja').getByText('$2,00').waitFor();
      await tarjeta(pagina, 'Digital y Bancos').getByText('$3,00').waitFor();
      await pagina.getByRole('button', { name: /Cajera E2E/ }).getByText('2 facturas').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-propinas-tarjetas.png') });

      // The payment editor of the main screen; its save reloads the screen.
      await filas(pagina).filter({ hasText: 'Cliente Efectivo' }).getByRole('button', { name: 'Editar propina o métodos de pago' }).click();
      const correccion = pagina.getByRole('dialog');
      await correccion.getByRole('heading', { name: 'Corregir Métodos, Montos y Propina' }).waitFor();
      await correccion.getByLabel('Monto 1').fill('20');
      await correccion.getByLabel('PIN de Gerente / Master').fill(PIN_GERENTE);
      const antes = cargas.length;
      await correccion.getByRole('button', { name: 'Guardar Cambios' }).click();
      await correccion.waitFor({ state: 'detached', timeout: 20000 });
      await esperar(() => cargas.length > antes, 'la recarga de las propinas');
      assert.equal(sqlite(bd, "SELECT monto FROM Pagos_Pedido WHERE pedido_id = 'e2e-prop-efectivo'"), '20.0');

      // Every till of the branch: the seeded sales of Caja 2 and Caja 3.
      await pagina.getByRole('button', { name: 'Todas las cajas' }).click();
      await filas(pagina).filter({ hasText: 'Pedro Pérez' }).waitFor({ timeout: 15000 });
      await pagina.getByRole('button', { name: /Caja 2/ }).waitFor();
      await pagina.getByRole('button', { name: /Caja 3/ }).waitFor();
      assert.equal(await pagina.getByText(AVISO).count(), 0);
      await pagina.locator('[data-tour="propinas-tabla"]').scrollIntoViewIfNeeded();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-propinas-tabla.png') });

      // Without the cloud: this till's tips with the warning.
      nube.cerrar();
      nubeAbierta = false;
      await pagina.getByRole('button', { name: 'Actualizar' }).click();
      await pagina.getByText(AVISO).waitFor({ timeout: 30000 });
      await filas(pagina).filter({ hasText: 'Cliente Tarjeta' }).waitFor();
      assert.equal(await filas(pagina).filter({ hasText: 'Pedro Pérez' }).count(), 0);
    } finally {
      if (nubeAbierta) nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
