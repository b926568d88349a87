// A till set up against the demo company receives its data: the wizard pulls
// the catalogue, methods, staff and accounts; "Sincronizar" pulls again; with
// the cloud gone the sales stay queued, a cashier who never signed in here
// still enters by PIN and the till keeps its catalogue.
import assert from 'node:assert/strict';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, entrarConPin, iniciarTerminal, buscarBaseDatos, sqlite as sql } from '../terminal.mjs';
import { configurarSedePrincipal } from '../asistente_nube.mjs';
import { iniciarNube } from '../nube.mjs';
import { omitir } from '../omitir.mjs';

const lineas = (bd, orden) => sql(bd, orden).split('\n').filter(Boolean);

// What "Sede Principal" does not sell: another branch's two and an archived one.
const FUERA_DE_PRINCIPAL = ['Cachapa con Queso', 'Postre del Día', 'Torta Tres Leches'];
const SIN_NUBE = 'Nube no disponible temporalmente. Tarvo POS continúa operando con su catálogo local anti-caídas.';
const VENTAS_RESGUARDADAS = 'Sin conexión estable con la nube; las ventas locales están resguardadas y se sincronizarán automáticamente.';

async function sincronizar(pagina) {
  await pagina.getByRole('button', { name: 'Sincronizar', exact: true }).click();
  return pagina.getByRole('status').or(pagina.getByRole('alert')).first();
}

export default function ({ prueba }) {
  prueba('el asistente llena la caja, "Sincronizar" vuelve a bajar y sin nube el PIN y el catálogo siguen', async () => {
    const nube = await iniciarNube({ claves: ['DEMO_PIN_GERENTE', 'DEMO_PIN_CAJERO'] });
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;

      // 1. The wizard, on "Sede Principal".
      await configurarSedePrincipal(pagina, terminal, nube);

      // 2. The tables, before anyone signs in.
      const bd = buscarBaseDatos(terminal.conf);
      assert.ok(bd, 'sin base de datos del terminal');
      assert.equal(sql(bd, 'SELECT COUNT(*) FROM Productos'), '19');
      assert.deepEqual(lineas(bd, 'SELECT nombre FROM Productos WHERE activo = 0 ORDER BY nombre'), FUERA_DE_PRINCIPAL);
      assert.equal(sql(bd, 'SELECT COUNT(*) FROM Categorias'), '4');
      assert.deepEqual(lineas(bd, 'SELECT nombre, canal FROM Metodos_Pago WHERE activo = 1 ORDER BY nombre'),
        ['Efectivo Bs|OTRO', 'Efectivo USD|OTRO', 'Pago Móvil|PAGO_MOVIL', 'Punto de Venta|PUNTO_VENTA', 'Zelle|ZELLE']);
      assert.equal(sql(bd, "SELECT (SELECT COUNT(*) FROM Listas_Precios) || '|' || (SELECT COUNT(*) FROM Productos_Precios)"), '2|4');
      assert.equal(sql(bd, "SELECT (SELECT COUNT(*) FROM Clientes) || '|' || (SELECT COUNT(*) FROM Cuentas_Bancarias)"), '2|2');
      assert.deepEqual(lineas(bd, "SELECT nombre FROM Usuarios WHERE pin_hash LIKE '$2%' ORDER BY nombre"),
        ['Andrea Administradora', 'Carla Cajera', 'Carlos Cajero', 'Gabriel Gerente']);
      assert.equal(sql(bd, "SELECT nombre_local || '|' || (IFNULL(ultima_sync_down, '') <> '') FROM Configuracion_Local WHERE id = 1"),
        'Sabor Demo|1');

      // 3. Online: the manager, the branch's catalogue, a sync from the header.
      await entrarConPin(pagina, nube.DEMO_PIN_GERENTE);
      const catalogo = await pagina.evaluate(() => window.tarvo.App.ObtenerCatalogo());
      assert.equal(catalogo.length, 16);
      assert.ok(catalogo.every((p) => !FUERA_DE_PRINCIPAL.includes(p.nombre)), 'el catálogo ofrece un producto de otra sede');
      const aviso = await sincronizar(pagina);
      await aviso.waitFor({ timeout: 20000 });
      assert.equal(await aviso.getAttribute('role'), 'status');
      assert.match(await aviso.textContent(), /productos, .* sincronizados \(incremental\)$/);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-sincronizar.png') });

      // 4. Offline: a cashier whose PIN hash came with the pull.
      await pagina.getByRole('button', { name: 'Cerrar notificación' }).click();
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cerrar Sesión' }).click();
      await pagina.getByRole('heading', { name: 'Bloqueo de Caja' }).waitFor();
      nube.cerrar();
      await entrarConPin(pagina, nube.DEMO_PIN_CAJERO);
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      const lateral = pagina.getByRole('navigation', { name: 'Menú Principal' });
      await lateral.getByText('Carla Cajera').waitFor();
      await pagina.keyboard.press('Escape');
      if (await lateral.isVisible()) await pagina.getByTestId('fondo-menu').click();

      // 5. A sync with the cloud gone keeps the catalogue.
      const sinNube = await sincronizar(pagina);
      await sinNube.waitFor({ timeout: 30000 });
      assert.equal(await sinNube.textContent(), `${VENTAS_RESGUARDADAS}. ${SIN_NUBE}`);
      assert.equal(sql(bd, 'SELECT COUNT(*) FROM Productos WHERE activo = 1'), '16');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-sincronizar-sin-nube.png') });

      // 6. The log tells the pull, and no secret.
      const log = terminal.errores();
      assert.ok(log.includes('[Sync REST] Completado exitosamente:'), log);
      for (const secreto of [nube.DEMO_CONTRASENA, nube.DEMO_PIN_GERENTE, nube.DEMO_PIN_CAJERO, 'nl-acceso-', 'nl-refresco-'])
        assert.ok(!log.includes(secreto), `un secreto (${secreto.slice(0, 3)}…) aparece en el registro del terminal`);
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
