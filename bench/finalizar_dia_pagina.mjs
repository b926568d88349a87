// The end-of-day screen in headless Chromium on the real executable, with
// the period's sales paid in 12 methods: from the click on "Finalizar Día"
// in the side menu to the frame painted with the summary. Beside it, a bare
// page of the terminal's origin in the same browser that makes the same
// bridge reads and paints as many plain elements as the screen holds, the
// floor the bridge and the browser set.
// Run: node bench/finalizar_dia_pagina.mjs (after `make build PRESET=release`;
// PRESET picks the build).
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';
import { abrirPaginaMinima, arrancarTerminal, MEDIDOR, mediana } from './pagina_minima.mjs';

const METODOS = ['Efectivo USD', 'Efectivo Bs', 'Pago Móvil', 'Zelle', 'Punto de Venta', 'Transferencia', 'Binance',
  'Efectivo EUR', 'Biopago', 'PayPal', 'Tarjeta Internacional', 'Cashea'];
const VUELTAS = 11;

// The card lists the methods sold, some folded into one ("Punto de Venta"
// takes the cards), and "Crédito": 12 rows.
const FILAS = 12;

// From the menu entry's click to the frame painted with the methods card
// holding its rows. The card is watched as the page changes, not polled once
// a frame: a poll sees the rows only in the frame that paints them and then
// waits for the frame after it, which no cashier waits for and which the bare
// page, timing its own change, does not pay either.
const abrirMidiendo = (filas) => new Promise((fin) => {
  const boton = [...document.querySelectorAll('nav[aria-label="Menú Principal"] button')]
    .find((b) => b.textContent.trim() === 'Finalizar Día');
  const listo = () => {
    const lista = document.querySelector('ul[aria-label="Métodos de pago"]');
    return lista?.children.length === filas && lista.textContent.includes('Crédito');
  };
  let reloj = null;
  const vigia = new MutationObserver(() => {
    if (!listo()) return;
    vigia.disconnect();
    clearTimeout(reloj);
    window.__trasPintar(() => fin(performance.now() - t0));
  });
  vigia.observe(document.body, { childList: true, subtree: true, characterData: true });
  reloj = setTimeout(() => {
    vigia.disconnect();
    fin(`sin resumen: ${document.querySelector('ul[aria-label="Métodos de pago"]')?.textContent ?? document.body.textContent.slice(0, 300)}`);
  }, 30000);
  const t0 = performance.now();
  boton.click();
});

// The bare page: the screen's two reads, and as many plain elements filled
// from the summary's members.
const PAGINA_MINIMA = `<div id="t"></div><script>
  window.__pintar = (elementos) => new Promise((fin) => {
    const t = document.getElementById('t');
    t.replaceChildren();
    const t0 = performance.now();
    window.__leer('GetPrinterConfig', []).then(() => window.__leer('ObtenerDetalleCierre', [])).then((d) => {
      const textos = [...Object.entries(d.ventas_por_metodo ?? {}).map(([k, v]) => k + ': ' + v),
        ...Object.entries(d).filter(([, v]) => typeof v !== 'object').map(([k, v]) => k + ': ' + v)];
      window.__rellenar(t, elementos, (i) => textos[i % textos.length]);
      window.__trasPintar(() => fin(performance.now() - t0));
    });
  });
</script>`;

const { terminal, nav } = await arrancarTerminal();
try {
  const { pagina, contexto } = nav;
  await entrarAlMarco(pagina, terminal);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_cierres', 'true'));
  await pagina.evaluate(async (metodos) => {
    const app = window.tarvo.App;
    // A sale is stored for the till's branch.
    const { sede_id: sede } = await app.GetConfig();
    for (const [i, tipo] of metodos.entries()) {
      const lineas = [{ producto_id: 'bench-p', nombre: 'Arepa', cantidad: 1, precio_unitario: 10 + i }];
      await app.FinalizarVenta('', sede, 'e2e-cajera', '', '', '', '', '', lineas, [{ tipo_pago: tipo, monto: 10 + i }], 10 + i, 10 + i, 40, 0, 0);
    }
  }, METODOS);
  await pagina.evaluate(MEDIDOR);
  const menu = pagina.getByRole('button', { name: 'Menú Principal' });
  const lateral = pagina.getByRole('navigation', { name: 'Menú Principal' });

  const tiempos = [];
  let elementos = 0;
  for (let i = 0; i <= VUELTAS; i++) {
    await menu.click();
    await lateral.getByRole('button', { name: 'Finalizar Día' }).waitFor();
    // A cashier presses the entry on the menu as it stands once open: its
    // slide and backdrop are the menu's own cost, not the screen's.
    await pagina.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
    const ms = await pagina.evaluate(abrirMidiendo, FILAS);
    if (typeof ms === 'string') throw new Error(ms);
    if (i > 0) tiempos.push(ms); // the first loads the screen's code
    elementos = await pagina.evaluate(() =>
      document.querySelector('section[aria-labelledby="titulo-finalizar"]').querySelectorAll('*').length);
    // Away to another screen, so that the next click mounts it afresh.
    await menu.click();
    await lateral.getByRole('button', { name: 'Cierre de Caja' }).click();
    await pagina.getByRole('heading', { name: 'Finalizar Día' }).waitFor({ state: 'detached' });
  }

  const minima = await abrirPaginaMinima(contexto, terminal, PAGINA_MINIMA);
  const base = [];
  for (let i = 0; i <= VUELTAS; i++) {
    const ms = await minima.evaluate((n) => window.__pintar(n), elementos);
    if (i > 0) base.push(ms);
  }

  const pantalla = mediana(tiempos);
  const piso = mediana(base);
  console.log(`Finalizar Día con ${FILAS} métodos: del clic en el menú al resumen pintado (${elementos} elementos): ` +
    `${pantalla.toFixed(1)} ms (mediana de ${VUELTAS}) frente a ${piso.toFixed(1)} ms de las mismas lecturas del puente y ` +
    `los mismos elementos en la página mínima: ${(pantalla / piso).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
