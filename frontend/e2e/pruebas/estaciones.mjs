// A kitchen display station through the real terminal: saved and routed
// from the page's bridge, registered in the cloud stand-in with its
// categories, and then listed back among the branch's screens.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { abrirNavegador, buscarBaseDatos, iniciarTerminal } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';

const omitir = (motivo) => console.log(`       omitido: ${motivo}`);
const sql = (bd, orden) => execFileSync('sqlite3', [bd, orden], { encoding: 'utf8' }).trim();

// The stand-in's rows of a table, read as any REST caller would.
async function filas(nube, tabla) {
  const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/${tabla}?sede_id=eq.e2e-sede`, { headers: { apikey: nube.SUPABASE_KEY } });
  assert.equal(r.status, 200);
  return r.json();
}

// The registration runs in the background: wait for what it leaves.
async function esperar(condicion, descripcion) {
  const fin = Date.now() + 10000;
  for (;;) {
    const v = await condicion();
    if (v) return v;
    if (Date.now() > fin) throw new Error(`no llegó: ${descripcion}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export default function ({ prueba }) {
  prueba('una estación de pantalla se registra en la nube con sus categorías y se lista', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await pagina.goto(terminal.url);
      await pagina.waitForFunction(() => window.tarvo?.App?.SaveEstacionImpresion, null, { timeout: 10000 });
      const bd = buscarBaseDatos(terminal.conf);
      assert.ok(bd, 'sin base de datos del terminal');
      sql(bd, "UPDATE Configuracion_Local SET sede_id = 'e2e-sede' WHERE id = 1");
      sql(bd, "INSERT INTO Categorias (id, nombre) VALUES ('e2e-pizzas', 'Pizzas'), ('e2e-carnes', 'Carnes')");

      const llamar = (op, ...args) => pagina.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);

      await llamar('SaveEstacionImpresion', {
        id: 'est_e2e', nombre: 'Pizza y Parrilla', impresora: 'pantalla:Horno', tipo_impresora: 'pantalla',
        papel: '80mm', tamano_fuente: 100, copias: 1, es_principal: false, activa: true,
      });
      const [pantalla] = await esperar(async () => {
        const p = await filas(nube, 'pantallas_kds');
        return p.length ? p : null;
      }, 'el registro de la pantalla');
      assert.equal(pantalla.nombre, 'Horno');
      assert.equal(pantalla.tipo_estacion, 'COCINA');
      await esperar(async () => (await filas(nube, 'pantallas_kds_categorias')).length, 'las categorías vacías');

      await llamar('AsignarEstacionACategoria', 'e2e-pizzas', 'est_e2e');
      const categorias = await esperar(async () => {
        const [c] = await filas(nube, 'pantallas_kds_categorias');
        return c?.categorias_ids?.length ? c : null;
      }, 'las categorías de la pantalla');
      assert.deepEqual(categorias.categorias_ids, ['e2e-pizzas']);
      assert.deepEqual(categorias.categorias_nombres, ['Pizzas']);

      const lista = await llamar('GetPantallasDigitales');
      assert.deepEqual(lista.map((p) => [p.nombre, p.tipo_estacion, p.activa]), [['Horno', 'COCINA', true]]);
      const estaciones = await llamar('GetEstacionesImpresion');
      assert.deepEqual(estaciones.find((e) => e.id === 'est_e2e').categorias_ids, ['e2e-pizzas']);
    } finally {
      nube.cerrar();
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
