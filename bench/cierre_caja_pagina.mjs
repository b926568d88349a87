// The cash count in headless Chromium on the real executable with the cloud
// stand-in: a day of 2,000 payments (1,000 at this till, 1,000 in the
// stand-in), from the click on "Cierre de Caja" to the frame painted with
// the method cards. Beside it, a bare page of the terminal's origin in the
// same browser that makes the same bridge and cloud reads and paints as many
// plain elements as the cards hold, the floor the bridge, the stand-in and
// the browser set.
// Run: node bench/cierre_caja_pagina.mjs (after `make build PRESET=release`;
// PRESET picks the build).
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { abrirNavegador, iniciarTerminal, RAIZ_PROYECTO } from '../frontend/e2e/terminal.mjs';
import { abrirMostrador } from '../frontend/e2e/mostrador_abierto.mjs';
import { iniciarNube } from '../frontend/e2e/nube.mjs';
import { abrirPaginaMinima, MEDIDOR, mediana, SIN_TOPE_DE_CUADROS } from './pagina_minima.mjs';

const LOCALES = 1000;
const EN_NUBE = 1000;
const VUELTAS = 11;
const METODOS = ['Efectivo USD', 'Pago Móvil', 'Zelle', 'Punto de Venta', 'Efectivo Bs'];

const demo = JSON.parse(readFileSync(path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json'), 'utf8')).tablas;
const SEDE = demo.sedes[0].id;
// The business date of Caracas now, and a stamp inside it.
const DIA = new Date(Date.now() - 10 * 3600 * 1000).toISOString().slice(0, 10);
const SELLO = `${DIA}T12:00:00-04:00`;

const SIEMBRA = `
UPDATE Configuracion_Local SET tasa_bcv_nube = 50, sede_id = '${SEDE}', empresa_id = '${demo.empresas[0].id}' WHERE id = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${LOCALES})
INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tasa_bcv, tipo, estado, fecha_creacion, fecha_cierre)
  SELECT 'bench-cc-' || i, '${SEDE}', 'e2e-cajera', 'Cliente ' || i, 10 + i % 7, 50, 'venta_rapida', 'cobrado', '${SELLO}', '${SELLO}' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${LOCALES})
INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia)
  SELECT 'bench-cc-p' || i, 'bench-cc-' || i,
         CASE i % 5 ${METODOS.map((m, k) => `WHEN ${k} THEN '${m}'`).join(' ')} END, 10 + i % 7, '${SELLO}', 'R' || i FROM n;
`;

async function sembrarNube(nube) {
  const facturas = [];
  const pagos = [];
  for (let i = 0; i < EN_NUBE; i++) {
    const id = `bench-nube-${i}`;
    facturas.push({ id, id_pos: '', sede_id: SEDE, empresa_id: demo.empresas[0].id, fecha_venta: SELLO, total: 12, saldo_pendiente: 0,
      es_cortesia: false, metodo_pago: METODOS[i % 5], cliente_nombre: `Otra Caja ${i}`, estado_activo: true, cierre_caja_id: null });
    pagos.push({ id: `${id}-p0`, factura_id: id, id_pos: '', tipo_pago: METODOS[i % 5], monto: 12, referencia: `N${i}`,
      cuenta_receptora_alias: 'Banesco', comprobante_url: '', verificado: false, fecha_pago: SELLO, cierre_caja_id: null });
  }
  for (const [tabla, filas] of [['ventas_facturas', facturas], ['ventas_pagos', pagos]]) {
    const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/${tabla}`, {
      method: 'POST',
      headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${nube.SUPABASE_KEY}`, 'Content-Type': 'application/json', Prefer: 'return=minimal' },
      body: JSON.stringify(filas),
    });
    if (!r.ok) throw new Error(`${tabla}: ${r.status} ${await r.text()}`);
  }
}

// In the page: from the click on the menu entry (caught before React sees
// it) to the frame painted with every card.
const abrirMidiendo = (tarjetas) => new Promise((fin) => {
  const boton = [...document.querySelectorAll('nav[aria-label="Menú Principal"] button')].find((b) => b.textContent.includes('Cierre de Caja'));
  const t0 = performance.now();
  boton.click();
  const mirar = () => {
    const h = [...document.querySelectorAll('h2')].some((e) => e.textContent === 'Cierre de Caja');
    const n = document.querySelectorAll('section[aria-label] > button[aria-expanded]').length;
    if (!h || n < tarjetas) { requestAnimationFrame(mirar); return; }
    window.__trasPintar(() => fin(performance.now() - t0));
  };
  mirar();
});

// The bare page: the same bridge reads and cloud reads, then as many plain
// elements as the cards, filled from the answers.
const paginaMinima = (nube, token) => `<div id="t"></div><script>
  const URL_NUBE = ${JSON.stringify(nube.SUPABASE_URL)};
  const CABECERAS = { apikey: ${JSON.stringify(nube.SUPABASE_KEY)}, Authorization: 'Bearer ' + ${JSON.stringify(token)} };
  const nube = (ruta) => fetch(URL_NUBE + '/rest/v1/' + ruta, { headers: CABECERAS }).then((r) => r.json());
  const q = (s) => encodeURIComponent(s);
  window.__pintar = (dia, desde, hasta, sede, elementos) => new Promise((fin) => {
    const t = document.getElementById('t');
    t.replaceChildren();
    const t0 = performance.now();
    Promise.all([
      window.__leer('GetConfig', []), window.__leer('ObtenerMetodosPagoDetallados', []),
      window.__leer('ObtenerCierreMulticuentaPorFecha', [dia]), window.__leer('ObtenerClientesTurnoPorFecha', [dia]),
      nube('sedes?select=' + q('empresa_id,modo_cierre,empresas(metodos_pago,catalogo_config,tipo_tasa,tasa_manual,zona_horaria)') + '&id=eq.' + q(sede) + '&limit=1'),
      nube('cierres_transacciones?select=' + q('metodo,moneda,cierres_caja!inner(sede_id)') + '&cierres_caja.sede_id=eq.' + q(sede) + '&limit=200'),
      nube('ventas_facturas?select=' + q('id,id_pos,total,saldo_pendiente,es_cortesia,metodo_pago,cliente_nombre,clientes(nombre),ventas_pagos(id,id_pos,tipo_pago,monto,tasa_cambio,referencia,cuenta_receptora_alias,comprobante_url,verificado)')
        + '&sede_id=eq.' + q(sede) + '&cierre_caja_id=is.null&estado_activo=eq.true&fecha_venta=gte.' + q(desde) + '&fecha_venta=lte.' + q(hasta) + '&order=fecha_venta.asc'),
      nube('ventas_pagos?select=' + q('id,id_pos,tipo_pago,monto,tasa_cambio,referencia,cuenta_receptora_alias,comprobante_url,verificado,ventas_facturas!inner(id,id_pos,sede_id,estado_activo,es_cortesia,cliente_nombre,clientes(nombre))')
        + '&ventas_facturas.sede_id=eq.' + q(sede) + '&ventas_facturas.estado_activo=eq.true&cierre_caja_id=is.null&fecha_pago=gte.' + q(desde) + '&fecha_pago=lte.' + q(hasta)),
      nube('gastos_sede?select=monto_usd,monto_bs&sede_id=eq.' + q(sede) + '&fecha=eq.' + q(dia) + '&cierre_caja_id=is.null'),
    ]).then(([, , locales, , , , facturas]) => {
      const textos = [...Object.entries(locales ?? {}).map(([k, v]) => k + ' ' + v), ...facturas.map((f) => f.id + ' ' + f.total)];
      const hijos = [];
      for (let i = 0; i < elementos; i++) {
        const s = document.createElement('span');
        s.textContent = textos[i % textos.length];
        hijos.push(s);
      }
      t.replaceChildren(...hijos);
      window.__trasPintar(() => fin(performance.now() - t0));
    });
  });
</script>`;

const nube = await iniciarNube();
if (!nube) throw new Error('sin tarvo-nube-local junto al ejecutable');
const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
const nav = await abrirNavegador({ ancho: 1024, alto: 768, argumentos: SIN_TOPE_DE_CUADROS });
nav.pagina.setDefaultTimeout(120000);
try {
  const { pagina, contexto } = nav;
  await sembrarNube(nube);
  await abrirMostrador(pagina, terminal, SIEMBRA);
  const sesion = await (await fetch(`${nube.SUPABASE_URL}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: nube.SUPABASE_KEY, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: nube.DEMO_CORREO, password: nube.DEMO_CONTRASENA }),
  })).json();
  await pagina.evaluate(async ([t, s]) => { await window.tarvo.App.UpdateConfig(0, '', t, s); }, [sesion.access_token, SEDE]);
  await pagina.evaluate(MEDIDOR);
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).waitFor();
  const tarjetas = 10;

  const tiempos = [];
  for (let i = 0; i <= VUELTAS; i++) {
    const ms = await pagina.evaluate(abrirMidiendo, tarjetas);
    if (i > 0) tiempos.push(ms); // the first warms the code and the cloud library up
    // Back to the counter, and let its reads end before the next click.
    await pagina.getByRole('button', { name: 'Catálogo', exact: true }).click();
    await pagina.waitForTimeout(300);
    await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  }
  await pagina.evaluate(abrirMidiendo, tarjetas);
  const elementos = await pagina.evaluate(() =>
    [...document.querySelectorAll('section[aria-label]')].reduce((a, s) => a + s.querySelectorAll('*').length + 1, 0));
  const ventana = { desde: `${DIA}T00:00:00-04:00`, hasta: `${new Date(Date.parse(`${DIA}T12:00:00Z`) + 86400000).toISOString().slice(0, 10)}T06:00:00-04:00` };

  const minima = await abrirPaginaMinima(contexto, terminal, paginaMinima(nube, sesion.access_token));
  const base = [];
  for (let i = 0; i <= VUELTAS; i++) {
    const ms = await minima.evaluate(([d, a, b, s, n]) => window.__pintar(d, a, b, s, n), [DIA, ventana.desde, ventana.hasta, SEDE, elementos]);
    if (i > 0) base.push(ms);
  }

  const pantalla = mediana(tiempos);
  const piso = mediana(base);
  console.log(`Cierre de Caja con ${LOCALES + EN_NUBE} pagos del día (${LOCALES} en esta caja, ${EN_NUBE} en la nube): del clic a las ` +
    `tarjetas pintadas (${elementos} elementos): ${pantalla.toFixed(1)} ms (mediana de ${VUELTAS}) frente a ${piso.toFixed(1)} ms de las ` +
    `mismas lecturas del puente y la nube y los mismos elementos en la página mínima: ${(pantalla / piso).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
  nube.cerrar();
}
