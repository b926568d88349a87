// A till of the demo company's branch on a cloud stand-in, as the roads with
// one or several tills on one cloud open it: its own terminal, configuration
// folder and browser (whose data lives in the terminal's folder, where the
// window keeps it), linked, signed in and at the main screen.
import path from 'node:path';
import { abrirNavegador, buscarBaseDatos, guardarEnlace, iniciarTerminal, sqlite } from './terminal.mjs';
import { entrarAlMarco } from './pruebas/sesion.mjs';

// `entorno`: more of the terminal's environment (a capture printer).
export async function abrirCajaEnlazada({ nube, token, sede, empresa, conf = null, puerto = 0, entorno = {}, tasa = 50 }) {
  const terminal = await iniciarTerminal({
    conf, puerto, entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY, ...entorno },
  });
  const datosWeb = path.join(terminal.conf, 'TarvoPOS', 'webview');
  const nav = await abrirNavegador({ ancho: 1024, alto: 768, perfil: datosWeb });
  const { pagina } = nav;
  await entrarAlMarco(pagina, terminal);
  const bd = buscarBaseDatos(terminal.conf);
  // The sign-in's seeding names a branch of its own: linked again each time.
  await guardarEnlace(pagina, bd, token, sede);
  sqlite(bd, `UPDATE Configuracion_Local SET empresa_id = '${empresa}', tasa_bcv_nube = ${tasa} WHERE id = 1`);
  const cerrar = async () => {
    await nav.cerrar().catch(() => {});
    await terminal.cerrar().catch(() => {});
  };
  return { terminal, nav, pagina, datosWeb, bd, cerrar };
}

// A side-menu screen, past its first-time invitation.
export async function abrirPantalla(pagina, nombre, titulo = nombre) {
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: nombre }).click();
  await pagina.getByRole('heading', { name: titulo, exact: true }).waitFor({ timeout: 20000 });
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  if (await invitacion.isVisible().catch(() => false)) await invitacion.click();
}

export const abrirCierre = (pagina) => abrirPantalla(pagina, 'Cierre de Caja');

// A sale through the page's bridge for the branch, by a cashier the till
// knows, paid with `pagos` (`{ tipo_pago, monto }`); `credito`: what is left
// owed by a named customer. Gives the sale's id.
export function venderPorPuente(pagina, sede, pagos, { credito = 0, cliente = '', tasa = 50 } = {}) {
  return pagina.evaluate(async ([p, s, c, n, t]) => {
    const pagado = p.reduce((a, x) => a + x.monto, 0);
    const total = pagado + c;
    const linea = [{ producto_id: 'e2e-p', nombre: 'Arepa', cantidad: 1, precio_unitario: total }];
    return window.tarvo.App.FinalizarVenta('', s, 'e2e-cajera', '', n, '', '', '', linea, p, total, pagado, t, 0, 0);
  }, [pagos, sede, credito, cliente, tasa]);
}
