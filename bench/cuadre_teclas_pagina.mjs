// A key typed in a count row's amount with 2,000 live rows in the open card
// ("Pago Móvil", one row per payment of the day at this till), from the key
// to the frame painted after it. Beside it, in the same browser, the same
// keys typed in a bare input above 2,000 plain rows on a bare page of the
// terminal's origin, the floor the browser sets. Each field is tapped first,
// as a cashier does, so the pointer rests over it on both pages; the two
// pages take turns, so both see the same load on the machine.
// Run: node bench/cuadre_teclas_pagina.mjs (after `make build PRESET=release`;
// PRESET picks the build).
import { abrirMostrador } from '../frontend/e2e/mostrador_abierto.mjs';
import { abrirPaginaMinima, arrancarTerminal } from './pagina_minima.mjs';
import { CRONOMETRO, escribirMidiendo, mediana } from './teclas_pagina.mjs';

const FILAS = 2000;
const TEXTOS = ['1234', '56.78', '901', '2345', '6789'];
const TURNOS = 4;
const p90 = (xs) => [...xs].sort((x, y) => x - y)[Math.floor(xs.length * 0.9)];
const DIA = new Date(Date.now() - 10 * 3600 * 1000).toISOString().slice(0, 10);
const SELLO = `${DIA}T12:00:00-04:00`;

const SIEMBRA = `
UPDATE Configuracion_Local SET tasa_bcv_nube = 50 WHERE id = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${FILAS})
INSERT INTO Pedidos (id, usuario_id, nombre_eventual, total, tasa_bcv, tipo, estado, fecha_creacion, fecha_cierre)
  SELECT 'bench-ct-' || i, 'e2e-cajera', 'Cliente ' || i, 10 + i % 7, 50, 'venta_rapida', 'cobrado', '${SELLO}', '${SELLO}' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${FILAS})
INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia)
  SELECT 'bench-ct-p' || i, 'bench-ct-' || i, 'Pago Móvil', 10 + i % 7, '${SELLO}', 'R' || i FROM n;
`;

// The bare page: one input whose every key rewrites a total line, above
// as many plain rows (amount, reference, customer) as the card has.
const paginaMinima = (filas) => `<input id="c" type="number" aria-label="monto"><p id="total"></p><div id="filas"></div><script>
  const filas = document.getElementById('filas');
  for (let i = 1; i <= ${filas}; i++) {
    const d = document.createElement('div');
    for (const t of [String(10 + i % 7), 'R' + i, 'Cliente ' + i]) {
      const s = document.createElement('span');
      s.textContent = t + ' ';
      d.append(s);
    }
    filas.append(d);
  }
  document.getElementById('c').addEventListener('input', (e) => {
    document.getElementById('total').textContent = 'Físico: ' + (Number(e.target.value) || 0).toFixed(2);
  });
</script>`;

const { terminal, nav } = await arrancarTerminal();
try {
  const { pagina, contexto } = nav;
  await abrirMostrador(pagina, terminal, SIEMBRA);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_cuadre', 'true'));
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cierre de Caja' }).click();
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  await pagina.getByRole('heading', { name: 'Cierre de Caja' }).waitFor();
  if (await invitacion.isVisible().catch(() => false)) await invitacion.click();
  const tarjeta = pagina.getByRole('region', { name: 'Pago Móvil', exact: true });
  await tarjeta.getByRole('button', { expanded: false }).first().click();
  await tarjeta.getByLabel(`Monto de la fila ${FILAS}`, { exact: true }).waitFor();
  const vivas = await tarjeta.getByLabel(/^Monto de la fila /).count();
  if (vivas < FILAS) throw new Error(`la tarjeta tiene ${vivas} filas`);
  await pagina.evaluate(CRONOMETRO);
  const campo = tarjeta.getByLabel('Monto de la fila 1', { exact: true });
  await campo.click();
  await escribirMidiendo(pagina, campo, ['0']); // warms the code up

  const minima = await abrirPaginaMinima(contexto, terminal, paginaMinima(FILAS));
  await minima.evaluate(CRONOMETRO);
  const entrada = minima.getByLabel('monto');
  await entrada.click();
  await escribirMidiendo(minima, entrada, ['0']);

  const pantalla = [];
  const piso = [];
  for (let t = 0; t < TURNOS; t++) {
    for (const [p, c, lista] of [[pagina, campo, pantalla], [minima, entrada, piso]]) {
      await p.bringToFront();
      lista.push(...(await escribirMidiendo(p, c, TEXTOS)).muestras);
    }
  }
  const [a, b] = [mediana(pantalla), mediana(piso)];
  const [a90, b90] = [p90(pantalla), p90(piso)];
  console.log(`Cierre de Caja, una tecla en el monto de una fila con ${vivas} filas vivas en la tarjeta abierta, de la tecla al cuadro ` +
    `pintado: ${a.toFixed(1)} ms (mediana de ${pantalla.length} teclas) frente a ${b.toFixed(1)} ms de la misma ` +
    `tecla en una entrada sobre ${FILAS} filas llanas en la página mínima: ${(a / b).toFixed(2)}; percentil 90: ` +
    `${a90.toFixed(1)} ms frente a ${b90.toFixed(1)} ms: ${(a90 / b90).toFixed(2)} (tope de un cuadro: 16 ms)`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
