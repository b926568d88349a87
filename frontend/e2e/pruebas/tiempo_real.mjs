// The stand-in's realtime channels through the page's client library in
// Chromium, with the stand-in as its own process: an invoice written through
// its REST route reaches the branch's "pos-cierre-realtime-" subscription,
// and the private "caja-sync-" topic refuses a socket with the publishable
// key alone.
import assert from 'node:assert/strict';
import { abrirNavegador } from '../terminal.mjs';
import { iniciarNube, sesionDemo } from '../nube.mjs';
import { servirPaginaPrueba } from '../paginas.mjs';
import { omitir } from '../omitir.mjs';


const iniciarSesion = async (nube) => (await sesionDemo(nube)).access_token;

async function rest(nube, token, metodo, ruta, cuerpo) {
  const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/${ruta}`, {
    method: metodo,
    headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: cuerpo && JSON.stringify(cuerpo),
  });
  assert.ok(r.ok, `${metodo} ${ruta}: ${r.status}`);
  return r.status === 200 ? r.json() : null;
}

export default function ({ prueba }) {
  prueba('los canales de la nube local: una factura llega a la suscripción de la sede y el tema privado rehúsa la clave pública', async () => {
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const pagina = await servirPaginaPrueba('tiempo-real');
    const nav = await abrirNavegador();
    try {
      const token = await iniciarSesion(nube);
      const [perfil] = await rest(nube, token, 'GET', `perfiles?select=sede_id&email=eq.${encodeURIComponent(nube.DEMO_CORREO)}`);
      const sede = perfil.sede_id;
      await nav.pagina.goto(pagina.url);
      await nav.pagina.waitForFunction(() => typeof window.suscribir === 'function');
      const base = { url: nube.SUPABASE_URL, clave: nube.SUPABASE_KEY };

      const unida = await nav.pagina.evaluate((a) => window.suscribir(a), {
        ...base,
        token,
        tema: `pos-cierre-realtime-${sede}`,
        cambios: [
          { event: '*', schema: 'public', table: 'ventas_facturas', filter: `sede_id=eq.${sede}` },
          { event: '*', schema: 'public', table: 'ventas_pagos' },
          { event: '*', schema: 'public', table: 'gastos_sede', filter: `sede_id=eq.${sede}` },
        ],
      });
      assert.equal(unida.estado, 'SUBSCRIBED', unida.error);

      // Another branch's invoice is not heard; this branch's is, with its row.
      await rest(nube, token, 'POST', 'ventas_facturas', { id: 'rt-otra', sede_id: 'otra-sede', total: 1 });
      await rest(nube, token, 'POST', 'ventas_facturas', { id: 'rt-1', sede_id: sede, total: 42.5, metodo_pago: 'Zelle' });
      await nav.pagina.waitForFunction(() => window.cambios.length > 0, null, { timeout: 5000 });
      const cambios = await nav.pagina.evaluate(() => window.cambios);
      assert.equal(cambios.length, 1);
      assert.equal(cambios[0].eventType, 'INSERT');
      assert.equal(cambios[0].table, 'ventas_facturas');
      assert.equal(cambios[0].new.id, 'rt-1');
      assert.equal(cambios[0].new.total, 42.5);

      // The collaboration topic is private: the publishable key alone is refused,
      // by a bare socket and by the library; the branch's session is admitted.
      const desnudo = await nav.pagina.evaluate((a) => window.unirSinSesion(a), { ...base, tema: `caja-sync-${sede}` });
      assert.equal(desnudo.estado, 'error');
      assert.match(desnudo.motivo, /sin permiso para el tema privado/);
      const sinSesion = await nav.pagina.evaluate((a) => window.suscribir(a), { ...base, tema: `caja-sync-${sede}`, privado: true });
      assert.equal(sinSesion.estado, 'CHANNEL_ERROR');
      const conSesion = await nav.pagina.evaluate((a) => window.suscribir(a), { ...base, token, tema: `caja-sync-${sede}`, privado: true });
      assert.equal(conSesion.estado, 'SUBSCRIBED', conSesion.error);
    } finally {
      await nav.cerrar();
      await pagina.cerrar();
      nube.cerrar();
    }
  });
}
