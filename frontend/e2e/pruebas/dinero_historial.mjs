// The demo road's pull keeps every sale on its own day: the branch's sales
// the cloud brings in carry their sale date, their payments too, and
// today's history lists today's sales only.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, RAIZ_PROYECTO, abrirNavegador, buscarBaseDatos, iniciarTerminal, sqlite } from '../terminal.mjs';
import { iniciarNube, sesionDemo } from '../nube.mjs';
import { esperar } from '../espera.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { omitir } from '../omitir.mjs';

const SEMILLA = path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json');

export default function ({ prueba }) {
  prueba('las ventas que trae la nube quedan en su fecha y el historial de hoy no las muestra', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const demo = JSON.parse(readFileSync(SEMILLA, 'utf8')).tablas;
    const sede = demo.sedes[0].id;
    // Sales of earlier days, with a fixed date in the seed.
    const antiguas = demo.ventas_facturas.filter((f) => /^\d{4}-\d\d-\d\dT/.test(f.fecha_venta ?? '') && f.estado_activo
      && f.sede_id === demo.sedes[0].id);
    assert.ok(antiguas.length > 0, 'la semilla no tiene ventas de otros días');
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await entrarAlMarco(pagina, terminal);
      const bd = buscarBaseDatos(terminal.conf);
      const sesion = await sesionDemo(nube);
      await pagina.evaluate(async ([t, s]) => { await window.tarvo.App.UpdateConfig(0, '', t, s); }, [sesion.access_token, sede]);
      sqlite(bd, `UPDATE Configuracion_Local SET empresa_id = '${demo.empresas[0].id}' WHERE id = 1`);

      const clave = (f) => f.id_pos || f.id;
      const lista = antiguas.map((f) => `'${clave(f)}'`).join(',');
      await esperar(() => Number(sqlite(bd, `SELECT COUNT(*) FROM Pedidos WHERE id IN (${lista})`)) === antiguas.length,
        'la bajada de las ventas de la sede', 60000, 250).catch((e) => {
        throw new Error(`${e.message}; pedidos del sistema: ${sqlite(bd, "SELECT group_concat(id) FROM Pedidos WHERE usuario_id = 'sistema'")}`);
      });
      for (const f of antiguas) {
        const [creacion, cierre, pagos] = sqlite(bd, `SELECT fecha_creacion, fecha_cierre, IFNULL((SELECT group_concat(DISTINCT fecha_pago) FROM Pagos_Pedido WHERE pedido_id = p.id), '') FROM Pedidos p WHERE id = '${clave(f)}'`).split('|');
        assert.equal(Date.parse(creacion), Date.parse(f.fecha_venta), `${f.numero_documento}: fecha de creación ${creacion}`);
        assert.equal(Date.parse(cierre), Date.parse(f.fecha_venta), `${f.numero_documento}: fecha de cierre ${cierre}`);
        for (const p of pagos.split(',').filter(Boolean)) assert.equal(Date.parse(p), Date.parse(f.fecha_venta), `${f.numero_documento}: pago del ${p}`);
      }

      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Historial de Ventas' }).click();
      await pagina.getByRole('heading', { name: 'Historial de Ventas', exact: true }).waitFor();
      const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
      if (await invitacion.isVisible()) await invitacion.click();
      const documentos = pagina.getByRole('region', { name: 'Documentos' });
      await documentos.waitFor();
      // A name that also bought today may stand in today's list.
      const deHoy = new Set(demo.ventas_facturas.filter((f) => !antiguas.includes(f)).map((f) => f.cliente_nombre));
      for (const f of antiguas) {
        if (!f.cliente_nombre || deHoy.has(f.cliente_nombre)) continue;
        assert.equal(await documentos.getByText(f.cliente_nombre, { exact: true }).count(), 0, `${f.numero_documento} listada hoy`);
      }
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-dinero-historial.png') });
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
