// The count screen ("Cierre de Caja") as the roads read and type it: a
// method's card, its figures and its rows.
import { dinero } from './demo.mjs';

// A bound, not a speed limit: a row typed at one till reaches the other
// through the cloud, which a loaded machine slows.
const ESPERA = { timeout: 30000 };

export const tarjeta = (pagina, id) => pagina.getByRole('region', { name: id, exact: true });
export const sistema = (pagina, id) => tarjeta(pagina, id).getByText(/^Sistema: /);
export const fisico = (pagina, id) => tarjeta(pagina, id).getByText(/^Físico: /).textContent();

// One card is open at a time: each look at a method's rows opens its card.
export async function abrirTarjeta(pagina, id) {
  const boton = tarjeta(pagina, id).getByRole('button', { expanded: false });
  if (await boton.count()) await boton.first().click();
  return tarjeta(pagina, id);
}

const CAMPOS = (m) => `section[aria-label="${m}"] input[aria-label^="Referencia de la fila"]`;
// The references of a method's rows, as the card's fields show them.
export async function referencias(pagina, metodo) {
  await abrirTarjeta(pagina, metodo);
  return pagina.evaluate((sel) => [...document.querySelectorAll(sel)].map((i) => i.value), CAMPOS(metodo));
}
export async function conReferencia(pagina, metodo, ref, presente = true) {
  await abrirTarjeta(pagina, metodo);
  await pagina.waitForFunction(([sel, r, p]) => [...document.querySelectorAll(sel)].some((i) => i.value === r) === p,
    [CAMPOS(metodo), ref, presente], ESPERA);
}
// The row number whose reference is `ref`.
export async function numeroDe(pagina, metodo, ref) {
  await abrirTarjeta(pagina, metodo);
  return pagina.evaluate(([sel, r]) => {
    const campo = [...document.querySelectorAll(sel)].find((i) => i.value === r);
    return campo ? Number(campo.getAttribute('aria-label').replace(/\D/g, '')) : 0;
  }, [CAMPOS(metodo), ref]);
}

// A row typed at a till: a new one in `metodo` with its amount and reference.
export async function contar(pagina, metodo, monto, ref) {
  const t = await abrirTarjeta(pagina, metodo);
  await t.getByRole('button', { name: `Agregar Transacción en ${metodo}` }).click();
  await t.getByLabel(/^Monto de la fila/).last().fill(String(monto));
  await t.getByLabel(/^Referencia de la fila/).last().fill(ref);
  await pagina.evaluate(() => document.activeElement?.blur());
}

// "Guardar Verificación" confirmed, up to the history it opens.
export async function guardarCuadre(pagina) {
  await pagina.getByRole('button', { name: 'Guardar Verificación' }).click();
  const confirmar = pagina.getByRole('dialog', { name: 'Guardar Verificación Física' });
  await confirmar.getByRole('button', { name: 'Guardar Verificación' }).click();
  await pagina.getByRole('tab', { name: /^Historial de Cierres/, selected: true }).waitFor(ESPERA);
}

// The count screen's figures (per method, the expected net and the counted
// total) once they read `esperado`: { metodo: dollars }, `neto` and `fisico`.
export async function conCifras(pagina, { esperado, neto, fisico: contado }) {
  for (const [m, monto] of Object.entries(esperado))
    await sistema(pagina, m).filter({ hasText: `Sistema: $${dinero(monto)}` }).waitFor(ESPERA).catch(async (e) => {
      throw new Error(`${m}: ${await sistema(pagina, m).textContent().catch(() => 'sin tarjeta')}, no $${dinero(monto)} (${e.message})`);
    });
  if (neto !== undefined) {
    const region = pagina.getByRole('region', { name: 'Neto Esperado Sistema' });
    await region.getByText(`$${dinero(neto)}`, { exact: true }).waitFor(ESPERA).catch(async () => {
      throw new Error(`Neto Esperado Sistema: ${await region.textContent()}, no $${dinero(neto)}`);
    });
  }
  if (contado !== undefined) {
    const pie = pagina.getByRole('region', { name: 'Verificación Física Total' });
    await pie.getByText(`$${dinero(contado)}`, { exact: true }).waitFor(ESPERA).catch(async () => {
      throw new Error(`Verificación Física Total: ${await pie.textContent()}, no $${dinero(contado)}`);
    });
  }
}

// A saved count's stamp (the database's UTC "YYYY-MM-DD hh:mm:ss") in ms.
export const instanteGuardado = (creado) => Date.parse(`${creado.replace(' ', 'T')}Z`);
