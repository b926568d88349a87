// The receivables screen in headless Chromium on the real executable, with
// 2,000 debtors and one customer of 200 debts: from the click on that
// customer to the frame painted with its debts table, and from the press of
// the payment dialog's "Abonar" on one of those debts to the frame painted
// with the payment's notice. Beside each, a bare page of the terminal's
// origin in the same browser that makes the same bridge call (the read; the
// same payment on another debt) and paints as many plain elements as the
// table holds, or the one notice, the floor the bridge and the browser set.
// Run: node bench/cuentas_cobrar_pagina.mjs (after `make build PRESET=release`;
// PRESET picks the build).
import { abrirMostrador } from '../frontend/e2e/mostrador_abierto.mjs';
import { abrirPaginaMinima, arrancarTerminal, MEDIDOR, mediana } from './pagina_minima.mjs';

const DEUDORES = 2000;
const DEUDAS = 200;
const VUELTAS = 15;

// One small debt per debtor; the big customer owes less in all than the
// first debtor, so the screen does not open on it.
const SIEMBRA = `
UPDATE Configuracion_Local SET tasa_bcv_nube = 40, puntos_ajuste = 0 WHERE id = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${DEUDORES - 1})
INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, cliente_id, nombre_eventual, monto_adeudado, estado, numero_documento, total_original, fecha_venta)
  SELECT 'bench-cxc-' || i, 'bench-ped-' || i, 'bench-cli-' || i, 'Cliente ' || i, CASE i WHEN 1 THEN 5000 ELSE 10 + i % 50 END,
         'pendiente', 'F-' || (100000 + i), 20, '2026-12-0' || (1 + i % 9) || 'T10:00:00-04:00'
  FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${DEUDAS})
INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tipo, estado, fecha_creacion)
  SELECT 'bench-grande-' || i, '', 'sistema', 'Cliente Grande', 8, 'venta_rapida', 'cobrado', '2026-11-15T12:00:00-04:00' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${DEUDAS})
INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario)
  SELECT 'bench-dl-a-' || i, 'bench-grande-' || i, 'p1', 'Arepa Reina Pepiada', 2, 3 FROM n
  UNION ALL SELECT 'bench-dl-b-' || i, 'bench-grande-' || i, 'p2', 'Jugo de Parchita', 1, 2 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${DEUDAS})
INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, cliente_id, nombre_eventual, monto_adeudado, estado, numero_documento, total_original, fecha_venta)
  SELECT 'bench-cxc-grande-' || i, 'bench-grande-' || i, 'bench-grande', 'Cliente Grande', 4, 'pendiente', 'F-' || (200000 + i), 8,
         '2026-11-' || (10 + i % 18) || 'T12:00:00-04:00'
  FROM n;
`;

// In the page: from the click on a debtor (caught before React sees it) to
// the frame painted once its table holds `filas` rows.
const elegirMidiendo = ([nombre, filas]) => new Promise((fin) => {
  const boton = [...document.querySelectorAll('section[aria-label="Clientes con deuda"] button')]
    .find((b) => b.querySelector('span')?.textContent === nombre);
  const t0 = performance.now();
  boton.click();
  const listo = () => {
    const tabla = document.querySelector('section[aria-label="Facturas del cliente"]');
    return tabla?.querySelector('h3')?.textContent.startsWith(nombre) && tabla.querySelectorAll('tbody tr').length === filas;
  };
  const mirar = () => {
    if (!listo()) { requestAnimationFrame(mirar); return; }
    window.__trasPintar(() => fin(performance.now() - t0));
  };
  mirar();
});

// In the page, with the payment dialog open: from the press of "Abonar" to
// the frame painted with the notice of the balance left, `queda`.
const abonarMidiendo = (queda) => new Promise((fin) => {
  const dialogo = document.querySelector('[role="dialog"]');
  const boton = [...dialogo.querySelectorAll('button')].find((b) => b.textContent.startsWith('Abonar $'));
  const aviso = `Resta en factura: $${queda} USD`;
  const t0 = performance.now();
  boton.click();
  const mirar = () => {
    const listo = [...document.querySelectorAll('[role="status"] span')].some((s) => s.textContent.includes(aviso));
    if (!listo) { requestAnimationFrame(mirar); return; }
    window.__trasPintar(() => fin(performance.now() - t0));
  };
  mirar();
});

// The bare page: the same bridge read, and as many plain elements as the
// screen's table, filled from the answer.
const PAGINA_MINIMA = `<div id="t"></div><script>
  window.__pintar = (args, elementos) => new Promise((fin) => {
    const t = document.getElementById('t');
    t.replaceChildren();
    const t0 = performance.now();
    window.__leer('ObtenerDetalleDeudaClienteSede', args).then((deudas) => {
      const porFila = Math.max(1, Math.round(elementos / deudas.length));
      t.replaceChildren(...deudas.map((d) => {
        const fila = document.createElement('div');
        const textos = [d.numero_documento, d.fecha_venta, ...(d.productos_detalle ?? []).map((p) => p.cantidad + 'x ' + p.producto),
          String(d.total_original), String(d.monto_adeudado)];
        for (let i = 1; i < porFila; i++) {
          const s = document.createElement('span');
          s.textContent = textos[i % textos.length];
          fila.append(s);
        }
        return fila;
      }));
      window.__trasPintar(() => fin(performance.now() - t0));
    });
  });
  // The same payment on another debt, and its notice.
  window.__abonar = (args) => new Promise((fin) => {
    const t = document.getElementById('t');
    t.replaceChildren();
    const t0 = performance.now();
    window.__leer('RegistrarPagoDeuda', args).then((r) => {
      const aviso = document.createElement('div');
      aviso.textContent = 'Resta en factura: $' + r.nuevo_saldo.toFixed(2).replace('.', ',') + ' USD';
      t.replaceChildren(aviso);
      window.__trasPintar(() => fin(performance.now() - t0));
    });
  });
</script>`;

const { terminal, nav } = await arrancarTerminal();
try {
  const { pagina, contexto } = nav;
  await abrirMostrador(pagina, terminal, SIEMBRA);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_deudas', 'true'));
  await pagina.evaluate(MEDIDOR);
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cuentas por Cobrar' }).click();
  await pagina.getByText(`Clientes con Deuda (${DEUDORES})`).waitFor();
  await pagina.getByRole('heading', { name: 'Cliente 1', exact: true }).waitFor();

  // The number of elements the bare page paints: the screen's table once shown.
  await pagina.evaluate(elegirMidiendo, ['Cliente Grande', DEUDAS]);
  const elementos = await pagina.evaluate(() =>
    document.querySelector('section[aria-label="Facturas del cliente"] table').querySelectorAll('*').length);
  await pagina.evaluate(elegirMidiendo, ['Cliente 1', 1]);
  const minima = await abrirPaginaMinima(contexto, terminal, PAGINA_MINIMA);

  // A round of each in turn, so that the machine's load, which drifts on a
  // shared machine, weighs on both medians alike.
  const tiempos = [];
  const base = [];
  for (let i = 0; i <= VUELTAS; i++) {
    const ms = await pagina.evaluate(elegirMidiendo, ['Cliente Grande', DEUDAS]);
    await pagina.evaluate(elegirMidiendo, ['Cliente 1', 1]);
    const piso = await minima.evaluate((n) => window.__pintar(['bench-grande', 'Cliente Grande'], n), elementos);
    if (i > 0) { tiempos.push(ms); base.push(piso); } // the first warms the code up
  }

  const pantalla = mediana(tiempos);
  const piso = mediana(base);
  console.log(`${DEUDORES} deudores, un cliente de ${DEUDAS} deudas: del clic en el cliente a su tabla pintada ` +
    `(${elementos} elementos): ${pantalla.toFixed(1)} ms (mediana de ${VUELTAS}) frente a ${piso.toFixed(1)} ms de la misma ` +
    `lectura del puente y los mismos elementos en la página mínima: ${(pantalla / piso).toFixed(2)}`);

  // A payment of ten cents on the customer's first debt (of 4 dollars), in
  // the dialog's first method and without a receipt; the bare page pays as
  // much on the first debtor's.
  await pagina.evaluate(elegirMidiendo, ['Cliente Grande', DEUDAS]);
  const tabla = pagina.getByRole('region', { name: 'Facturas del cliente' });
  const dialogo = pagina.getByRole('dialog', { name: 'Cobrar Factura a Crédito' });
  const pagos = [];
  const pisoPagos = [];
  for (let i = 0; i <= VUELTAS; i++) {
    await tabla.getByRole('button', { name: 'Cobrar' }).first().click();
    await dialogo.getByLabel(/Monto a Cobrar/).fill('0.1');
    await dialogo.getByLabel('Imprimir comprobante térmico').uncheck();
    const metodo = await dialogo.getByLabel('Método de Pago Recibido').inputValue();
    await dialogo.getByRole('button', { name: 'Abonar $0,10' }).waitFor();
    const ms = await pagina.evaluate(abonarMidiendo, (4 - 0.1 * (i + 1)).toFixed(2).replace('.', ','));
    await dialogo.waitFor({ state: 'detached' });
    const piso = await minima.evaluate((a) => window.__abonar(a), ['bench-cxc-1', 0.1, metodo, '', false]);
    if (i > 0) { pagos.push(ms); pisoPagos.push(piso); }
  }
  const pago = mediana(pagos);
  const pisoPago = mediana(pisoPagos);
  console.log(`un abono a una de sus deudas: del clic en "Abonar" al aviso pintado: ${pago.toFixed(1)} ms (mediana de ${VUELTAS}) ` +
    `frente a ${pisoPago.toFixed(1)} ms del mismo abono por el puente y su aviso en la página mínima: ${(pago / pisoPago).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
