// A waiter's payment alert in headless Chromium on the real executable, with
// the dialog "Solicitudes de Cobro" open: from the page's call that makes the
// back end emit `alerta_pago` to the frame painted with its card, beside the
// same event reaching a bare listener of the bridge's event stream in the
// same page, which paints one plain element (the floor the bridge and the
// browser set). Run: node bench/alertas_pagina.mjs (after
// `make build PRESET=release`).
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, RAIZ_PROYECTO } from '../frontend/e2e/terminal.mjs';
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';

const VUELTAS = 15;
process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');
const SIN_TOPE_DE_CUADROS = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Both run in the page: each carries its own wait for the frame painted.
// The dialog's card for `id`, painted.
const TARJETA = (id) => new Promise((fin) => {
  const pintado = (t0) => requestAnimationFrame(() => {
    const canal = new MessageChannel();
    canal.port1.onmessage = () => fin(performance.now() - t0);
    canal.port2.postMessage(0);
  });
  const texto = `Mesa ${id} — Luis`;
  const hay = () => [...document.querySelectorAll('[aria-label="Alertas de pago"] li p')].some((p) => p.textContent === texto);
  const t0 = performance.now();
  const mirar = () => (hay() ? pintado(t0) : requestAnimationFrame(mirar));
  window.tarvo.App.EmitirAlertaPagoPrueba(id, `Mesa ${id}`, 'Luis', 'Pedro', 'Pago Móvil');
  mirar();
});

// The floor: the event heard by a listener of its own, one plain element painted.
const PISO = (id) => new Promise((fin) => {
  const t0 = performance.now();
  const quitar = window.tarvo.eventos.on('alerta_pago', (a) => {
    if (a?.id !== id) return;
    quitar();
    const d = document.createElement('div');
    d.textContent = `Mesa ${a.mesa} — ${a.mesero}`;
    document.body.append(d);
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => { d.remove(); fin(performance.now() - t0); };
      canal.port2.postMessage(0);
    });
  });
  window.tarvo.App.EmitirAlertaPagoPrueba(id, `Mesa ${id}`, 'Luis', 'Pedro', 'Pago Móvil');
});

const terminal = await iniciarTerminal({ entorno: { TARVO_OPERACIONES_PRUEBA: '1' } });
const nav = await abrirNavegador({ ancho: 1024, alto: 768, argumentos: SIN_TOPE_DE_CUADROS });
try {
  const { pagina } = nav;
  await abrirConBase(pagina, terminal);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
  await entrarAlMarco(pagina, terminal);
  // The first alert brings the header's bell, which opens the dialog.
  await pagina.evaluate(() => window.tarvo.App.EmitirAlertaPagoPrueba('b-0', 'Mesa 1', 'Luis', '', ''));
  await pagina.getByRole('button', { name: /^Alertas de pago/ }).click();
  await pagina.getByRole('dialog', { name: 'Solicitudes de Cobro' }).waitFor();

  const tarjeta = [];
  const piso = [];
  for (let v = 1; v <= VUELTAS; v++) {
    tarjeta.push(await pagina.evaluate(TARJETA, `b-${v}`));
    piso.push(await pagina.evaluate(PISO, `p-${v}`));
  }
  console.log(`alerta_pago hasta su tarjeta en "Solicitudes de Cobro": mediana ${mediana(tarjeta).toFixed(1)} ms; ` +
    `referencia (oyente desnudo del flujo de eventos) ${mediana(piso).toFixed(1)} ms; razón ${(mediana(tarjeta) / mediana(piso)).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
