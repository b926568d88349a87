// The tables view in headless Chromium on the real executable, with 60 open
// accounts: from the press of the header's "Mesas" to the frame painted with
// the 60 cards, and from a click on a 30-line account's card to the frame
// painted with its 30 cart lines. Each beside the same reads through the
// bridge on a bare page in the same browser that paints 60 (or 30) plain
// elements, the floor the bridge and the browser set.
// Run: node bench/mesas_chromium.mjs (after `make build PRESET=release`).
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, RAIZ_PROYECTO, sqlite } from '../frontend/e2e/terminal.mjs';
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';

const CUENTAS = 60;
const LINEAS_GRANDE = 30;
const VUELTAS = 7;
process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');
const SIN_TOPE_DE_CUADROS = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const productos = Array.from({ length: LINEAS_GRANDE }, (_, i) => `('b-p${i}', 'Plato ${i}', ${2 + (i % 7)}, 1)`);
const SIEMBRA = `INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ${productos.join(', ')};`;
const linea = (i, n) => ({ id: `b-l${n}-${i}`, producto_id: `b-p${i}`, nombre: `Plato ${i}`, cantidad: 1, precio_unitario: 2 + (i % 7), impreso_cocina: false, comentario: '' });

// In the page, armed before the click: from the next click until the frame
// painted once `cuantos` elements match `selector`.
const ARMAR = ([selector, cuantos]) => { window.__medida = new Promise((fin) => {
  const listo = () => document.querySelectorAll(selector).length >= cuantos;
  let t0 = null;
  const alClic = () => {
    t0 = performance.now();
    const mirar = () => {
      if (!listo()) { requestAnimationFrame(mirar); return; }
      requestAnimationFrame(() => {
        const canal = new MessageChannel();
        canal.port1.onmessage = () => fin(performance.now() - t0);
        canal.port2.postMessage(0);
      });
    };
    mirar();
  };
  document.addEventListener('click', alClic, { capture: true, once: true });
}); };
const medida = (pagina) => pagina.evaluate(() => window.__medida);

// The floor: the same read through the bridge and `n` plain elements painted.
const PISO = ([op, args, n]) => new Promise((fin) => {
  const t0 = performance.now();
  window.tarvo.App[op](...args).then((r) => {
    const caja = document.createElement('div');
    caja.replaceChildren(...r.slice(0, n).map((x) => { const d = document.createElement('div'); d.textContent = x.nombre_eventual ?? x.nombre; return d; }));
    document.body.append(caja);
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => { caja.remove(); fin(performance.now() - t0); };
      canal.port2.postMessage(0);
    });
  });
});

const terminal = await iniciarTerminal();
const nav = await abrirNavegador({ argumentos: SIN_TOPE_DE_CUADROS });
try {
  const { pagina } = nav;
  const bd = await abrirConBase(pagina, terminal);
  sqlite(bd, SIEMBRA);
  await pagina.evaluate(() => {
    localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true');
    localStorage.setItem('tarvo_pos_tour_seen_mesas', 'true');
  });
  await entrarAlMarco(pagina, terminal);
  const guardar = (nombre, lineas) => pagina.evaluate(([n, l]) => window.tarvo.App.GuardarComandaSinImprimir(
    '', 'sede-bench', '', '', n, '', '', 'Mesero', l, l.reduce((s, x) => s + x.precio_unitario, 0), 0,
  ), [nombre, lineas]);
  const grande = await guardar('Mesa Grande', Array.from({ length: LINEAS_GRANDE }, (_, i) => linea(i, 0)));
  for (let n = 1; n < CUENTAS; n++) await guardar(`Mesa ${n}`, [linea(n % LINEAS_GRANDE, n), linea((n + 1) % LINEAS_GRANDE, n)]);

  const tarjetas = '[aria-label="Cuentas abiertas"] > li';
  const lineasCarrito = '[aria-label="Líneas del carrito"] > li';
  const vista = [];
  const apertura = [];
  for (let v = 0; v < VUELTAS; v++) {
    await pagina.getByRole('button', { name: /^Catálogo/ }).click();
    await pagina.evaluate(ARMAR, [tarjetas, CUENTAS]);
    await pagina.getByRole('button', { name: /^Mesas/ }).first().click();
    vista.push(await medida(pagina));

    await pagina.evaluate(ARMAR, [lineasCarrito, LINEAS_GRANDE]);
    await pagina.getByRole('button', { name: 'Mesa Grande', exact: true }).click();
    apertura.push(await medida(pagina));
    // Nothing was sent: a new order at once, nothing stored changes.
    await pagina.getByRole('button', { name: 'Vaciar carrito' }).click();
    await pagina.getByText('No hay artículos').waitFor();
  }

  const pisoVista = [];
  const pisoApertura = [];
  for (let v = 0; v < VUELTAS; v++) {
    pisoVista.push(await pagina.evaluate(PISO, ['ObtenerCuentasAbiertas', [], CUENTAS]));
    pisoApertura.push(await pagina.evaluate(PISO, ['ObtenerDetallesPedido', [grande], LINEAS_GRANDE]));
  }
  const fila = (nombre, xs, piso) => console.log(`${nombre}: mediana ${mediana(xs).toFixed(1)} ms; referencia ${mediana(piso).toFixed(1)} ms; razón ${(mediana(xs) / mediana(piso)).toFixed(2)}`);
  fila(`vista de mesas con ${CUENTAS} cuentas`, vista, pisoVista);
  fila(`abrir una cuenta de ${LINEAS_GRANDE} líneas`, apertura, pisoApertura);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
