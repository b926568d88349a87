// The back-office screens in headless Chromium on the real executable, with
// 200 tipped sales of today at this till: from the click on "Propinas" in
// the side menu to the frame painted with its count and the rows in sight
// (the table draws the rest of its hundred right after), from the press of
// "Todas las cajas" to the frame painted with the report again, and from
// the click on "Historial de Ventas" to the frame painted with its rows.
// Beside each, a bare page of the terminal's origin in the same browser that
// makes the same bridge read and paints as many plain elements as the
// screen held in that frame, the floor the bridge and the browser set.
// Run: node bench/oficina_pagina.mjs (after `make build PRESET=release`;
// PRESET picks the build).
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';
import { abrirPaginaMinima, arrancarTerminal, MEDIDOR, mediana } from './pagina_minima.mjs';

const VENTAS = 200;
const VUELTAS = 11;

// In the page: `accion` (the click) until the frame painted once `listo`
// holds, watched as the page changes; with the elements the screen held then.
const medirHasta = ([accion, listo]) => new Promise((fin) => {
  const hecho = new Function(`return (${listo})();`);
  let reloj = null;
  const vigia = new MutationObserver(() => {
    if (!hecho()) return;
    vigia.disconnect();
    clearTimeout(reloj);
    const elementos = document.querySelector('main').querySelectorAll('*').length;
    window.__trasPintar(() => fin({ ms: performance.now() - t0, elementos }));
  });
  vigia.observe(document.body, { childList: true, subtree: true, characterData: true });
  reloj = setTimeout(() => { vigia.disconnect(); fin(`no llegó: ${listo}`); }, 30000);
  const t0 = performance.now();
  new Function(`(${accion})();`)();
});

const entrada = (nombre) => `() => [...document.querySelectorAll('nav[aria-label="Menú Principal"] button')]
  .find((b) => b.textContent.trim() === ${JSON.stringify(nombre)}).click()`;
const filasPropinas = `() => document.body.textContent.includes('(${VENTAS} encontradas)')
  && document.querySelectorAll('table tbody tr').length >= 20`;
const filasHistorial = `() => document.body.textContent.includes('Recuento de documentos: ${VENTAS}')`;
const todasLasCajas = `() => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Todas las cajas').click()`;
const estaCaja = `() => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Esta Caja').click()`;
const conFuente = (fuente) => `() => document.querySelector('button[aria-pressed="true"]')?.textContent === ${JSON.stringify(fuente)}
  && (${filasPropinas})()`;

// The bare page: one bridge read and as many plain elements filled from it.
const PAGINA_MINIMA = `<div id="t"></div><script>
  window.__pintar = (op, args, elementos) => new Promise((fin) => {
    const t = document.getElementById('t');
    t.replaceChildren();
    const t0 = performance.now();
    window.__leer(op, args).then((r) => {
      const filas = Array.isArray(r) ? r : r.facturas;
      window.__rellenar(t, elementos, (i) => filas[i % filas.length].nombre_eventual + ' ' + filas[i % filas.length].total);
      window.__trasPintar(() => fin(performance.now() - t0));
    });
  });
</script>`;

const { terminal, nav } = await arrancarTerminal();
try {
  const { pagina, contexto } = nav;
  await entrarAlMarco(pagina, terminal);
  await pagina.evaluate(() => {
    for (const v of ['propinas', 'historial', 'cierres']) localStorage.setItem(`tarvo_pos_tour_seen_${v}`, 'true');
  });
  await pagina.evaluate(async (n) => {
    const app = window.tarvo.App;
    const { sede_id: sede } = await app.GetConfig();
    for (let i = 0; i < n; i++) {
      const lineas = [{ producto_id: 'bench-p', nombre: 'Arepa', cantidad: 1, precio_unitario: 10 }];
      const pagos = [{ tipo_pago: i % 3 ? 'Zelle' : 'Efectivo USD', monto: 11 }];
      await app.FinalizarVenta('', sede, 'e2e-cajera', '', `Cliente ${i}`, '', '', '', lineas, pagos, 10, 11, 40, 0, 1);
    }
  }, VENTAS);
  await pagina.evaluate(MEDIDOR);
  const menu = pagina.getByRole('button', { name: 'Menú Principal' });
  const lateral = pagina.getByRole('navigation', { name: 'Menú Principal' });
  const hoy = await pagina.evaluate(() => new Date().toLocaleDateString('en-CA'));
  const minima = await abrirPaginaMinima(contexto, terminal, PAGINA_MINIMA);

  // One screen opened from the menu, then away to another one so that the
  // next click mounts it afresh.
  async function abrir(nombre, listo) {
    await menu.click();
    await lateral.getByRole('button', { name: nombre }).waitFor();
    // A cashier presses the entry on the menu as it stands once open.
    await pagina.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
    const r = await pagina.evaluate(medirHasta, [entrada(nombre), listo]);
    if (typeof r === 'string') throw new Error(r);
    return r;
  }
  const alejarse = async () => {
    await menu.click();
    await lateral.getByRole('button', { name: 'Finalizar Día' }).click();
    await pagina.getByRole('heading', { name: 'Finalizar Día' }).waitFor();
  };
  const medirEn = async (pasos) => {
    const r = await pagina.evaluate(medirHasta, pasos);
    if (typeof r === 'string') throw new Error(r);
    return r;
  };

  const medidas = { propinas: [], todas: [], historial: [] };
  const pisos = { propinas: [], todas: [], historial: [] };
  let elementos = {};
  // A round of each in turn, so that the machine's load weighs on both medians alike.
  for (let i = 0; i <= VUELTAS; i++) {
    const propinas = await abrir('Propinas', filasPropinas);
    // The whole table, before the source changes.
    await pagina.waitForFunction(() => document.querySelectorAll('table tbody tr').length >= 100);
    const todas = await medirEn([todasLasCajas, conFuente('Todas las cajas')]);
    await medirEn([estaCaja, conFuente('Esta Caja')]);
    await alejarse();
    const historial = await abrir('Historial de Ventas', filasHistorial);
    await alejarse();
    const vuelta = { propinas, todas, historial };
    elementos = Object.fromEntries(Object.entries(vuelta).map(([k, v]) => [k, v.elementos]));
    const piso = {
      propinas: await minima.evaluate(([a, n]) => window.__pintar('ObtenerPropinasCaja', a, n), [['local', hoy, hoy], elementos.propinas]),
      todas: await minima.evaluate(([a, n]) => window.__pintar('ObtenerPropinasCaja', a, n), [['sede', hoy, hoy], elementos.todas]),
      historial: await minima.evaluate(([a, n]) => window.__pintar('ObtenerHistorialVentas', a, n), [[hoy, hoy], elementos.historial]),
    };
    if (i === 0) continue; // the first loads the screens' code
    for (const [k, v] of Object.entries(vuelta)) { medidas[k].push(v.ms); pisos[k].push(piso[k]); }
  }

  const linea = (texto, k) => {
    const p = mediana(medidas[k]);
    const b = mediana(pisos[k]);
    console.log(`${texto} (${elementos[k]} elementos): ${p.toFixed(1)} ms (mediana de ${VUELTAS}) frente a ${b.toFixed(1)} ms ` +
      `de la misma lectura del puente y los mismos elementos en la página mínima: ${(p / b).toFixed(2)}`);
  };
  linea(`Propinas con ${VENTAS} ventas con propina: del clic en el menú a las ventas en vista pintadas`, 'propinas');
  linea('"Todas las cajas" sin nube enlazada: del clic al informe pintado', 'todas');
  linea(`Historial de Ventas con ${VENTAS} ventas de hoy: del clic en el menú a las filas pintadas`, 'historial');
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
