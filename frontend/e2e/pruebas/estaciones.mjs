// The print stations through the real terminal: a kitchen display station
// saved and routed from the page's bridge, registered in the cloud stand-in
// with its categories and listed back among the branch's screens; and the
// tab "Estaciones de Impresión" of the printer section, against the tests'
// own print scheduler and the stand-in, from creating a station to deleting
// it.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { iniciarProgramadorCups } from '../cups.mjs';
import { abrirImpresoras, esperarTrabajo, pulsarConAviso, toast } from './impresoras.mjs';
import { esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';
import { quieta } from '../quieta.mjs';


// The stand-in's rows of a table, read as any REST caller would.
async function filas(nube, tabla, filtro = 'sede_id=eq.e2e-sede') {
  const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/${tabla}?${filtro}`, { headers: { apikey: nube.SUPABASE_KEY } });
  assert.equal(r.status, 200);
  return r.json();
}

// The terminal starts with its two stations, "Cocina" (the principal) and
// "Barra": the seed gives them a queue and routes categories to them.
const SIEMBRA = `
UPDATE Estaciones_Impresion SET impresora = 'Cola-B' WHERE id IN ('est_cocina', 'est_barra');
INSERT INTO Categorias (id, nombre, estacion_id) VALUES
  ('e2e-carnes', 'Carnes', 'est_cocina'), ('e2e-postres', 'Postres', 'est_cocina'),
  ('e2e-bebidas', 'Bebidas', 'est_barra'), ('e2e-ensaladas', 'Ensaladas', '');
INSERT INTO Productos (id, nombre, categoria_id, precio_venta, activo) VALUES
  ('e2e-lomo', 'Lomo a la Parrilla', 'e2e-carnes', 12, 1),
  ('e2e-cafe', 'Café con Leche', 'e2e-bebidas', 2, 1),
  ('e2e-flan', 'Flan de Coco', 'e2e-postres', 3, 1);
`;

// The same picture in the light and in the dark theme, switched on the
// page's root as the theme menu does.
const TEMAS = [['claro', ['light', 'theme-claro']], ['oscuro', ['dark', 'theme-dark']]];
async function fotografiar(pagina, objetivo, nombre) {
  for (const cerrar of await pagina.getByRole('button', { name: 'Cerrar aviso' }).all()) await cerrar.click().catch(() => {});
  for (const [tema, clases] of TEMAS) {
    await pagina.evaluate(([t, c]) => {
      const raiz = document.documentElement;
      raiz.classList.remove('light', 'dark', 'theme-claro', 'theme-dark', 'theme-cyber', 'theme-high-contrast', 'theme-dimmed', 'theme-gray');
      raiz.classList.add(...c);
      raiz.setAttribute('data-theme', t);
    }, [tema, clases]);
    await quieta(pagina);
    await objetivo.screenshot({ path: path.join(ARTEFACTOS, `e2e-estaciones-${nombre}-${tema}.png`) });
  }
}

const tarjeta = (p, nombre) => p.getByRole('article', { name: `Estación ${nombre}` });
const chipCategoria = (card, nombre) => card.getByRole('button', { name: new RegExp(`^${nombre}`) });
const porId = (lista, id) => lista.find((x) => x.id === id);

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
  prueba('la pestaña "Estaciones de Impresión" crea, enruta, prueba, conserva y elimina estaciones', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const cups = await iniciarProgramadorCups();
    let terminal;
    let nav;
    try {
      const colaA = await cups.agregarCola('Cola-A');
      await cups.agregarCola('Cola-B');
      terminal = await iniciarTerminal({ entorno: { CUPS_SERVER: cups.socket, SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
      nav = await abrirNavegador({ ancho: 1366, alto: 900 });
      const p = nav.pagina;
      await p.goto(terminal.url);
      await p.waitForFunction(() => window.tarvo?.App?.SaveEstacionImpresion, null, { timeout: 10000 });
      const bd = buscarBaseDatos(terminal.conf);
      assert.ok(bd, 'sin base de datos del terminal');
      sql(bd, SIEMBRA);
      const llamar = (op, ...args) => p.evaluate(([n, a]) => window.tarvo.App[n](...a), [op, args]);

      // 1. The printer section, then the station tab with its badge.
      await abrirImpresoras(p, terminal);
      const sede = (await llamar('GetConfig')).sede_id;
      const pestana = p.getByRole('tab', { name: /Estaciones de Impresión/ });
      await p.getByTestId('insignia-estaciones').filter({ hasText: /^2$/ }).waitFor({ timeout: 10000 });
      await pestana.click();
      const cocina = tarjeta(p, 'Cocina');
      const barra = tarjeta(p, 'Barra');
      await cocina.waitFor();
      assert.equal(await chipCategoria(cocina, 'Carnes').getAttribute('aria-pressed'), 'true');
      // Every chip and switch of a card takes a finger: 44 × 44 px at least.
      const chicos = await cocina.evaluate((card) => [...card.querySelectorAll('button.rounded-full, button[role="switch"]')]
        .map((b) => [b.textContent, b.getBoundingClientRect()])
        .filter(([, r]) => r.width < 43.5 || r.height < 43.5)
        .map(([t, r]) => `${t || 'interruptor'} ${Math.round(r.width)}×${Math.round(r.height)}`));
      assert.deepEqual(chicos, [], 'fichas de la estación bajo 44 px');

      // 2. "Parrilla" on the first queue; a category routed to it leaves
      // the principal's card; two categories get a ticket of their own.
      await p.getByRole('button', { name: 'Nueva Estación' }).click();
      const dialogo = p.getByRole('dialog', { name: 'Nueva Estación de Impresión' });
      const nombre = dialogo.getByPlaceholder(/^Ej: Parrilla, Pizza/);
      await nombre.waitFor();
      assert.ok(await nombre.evaluate((el) => el === document.activeElement), 'el nombre no tiene el foco');
      assert.equal(await dialogo.getByLabel(/^Salida asignada/).inputValue(), 'Cola-A');
      await nombre.fill('Parrilla');
      await fotografiar(p, p, 'dialogo-nueva');
      await pulsarConAviso(p, dialogo.getByRole('button', { name: 'Crear Estación' }), 'Estación "Parrilla" creada exitosamente');
      const parrilla = tarjeta(p, 'Parrilla');
      await parrilla.waitFor();
      await pulsarConAviso(p, chipCategoria(parrilla, 'Carnes'), 'Categoría reasignada');
      assert.equal(await chipCategoria(parrilla, 'Carnes').getAttribute('aria-pressed'), 'true');
      assert.equal(await chipCategoria(cocina, 'Carnes').getAttribute('aria-pressed'), 'false');
      await chipCategoria(cocina, 'Carnes').getByText('Parrilla').waitFor();
      await pulsarConAviso(p, parrilla.getByRole('button', { name: 'Comanda Propia' }), 'Categoría configurada con comanda propia');
      await pulsarConAviso(p, cocina.getByRole('button', { name: 'Comanda Propia' }), 'Categoría configurada con comanda propia');
      await parrilla.getByText('💡').waitFor();

      // 3. ESC/POS, saved, then the test ticket on the queue.
      await parrilla.getByLabel('Modo impresión').selectOption('escpos');
      await pulsarConAviso(p, parrilla.getByRole('button', { name: 'Guardar' }), 'Estación "Parrilla" guardada');
      const antes = colaA.trabajos.length;
      await pulsarConAviso(p, parrilla.getByRole('button', { name: 'Página de prueba' }), 'Página de prueba enviada a "Parrilla" (Cola-A)');
      const ticket = await esperarTrabajo(colaA, antes);
      assert.deepEqual([...ticket.subarray(0, 7)], [0x1b, 0x40, 0x1c, 0x2e, 0x1b, 0x74, 0x02]);
      const texto = ticket.toString('latin1');
      for (const linea of ['PRUEBA DE ESTACION\n', '[PARRILLA]\n', 'Impresora: Cola-A\n', 'Escala:    100%\n']) assert.ok(texto.includes(linea), `falta ${JSON.stringify(linea)}`);
      assert.match(texto, /Fecha: {5}\d\d\/\d\d\/\d{4} \d\d:\d\d (AM|PM)\n/);
      assert.ok(texto.endsWith(`${'-'.repeat(32)}\n\n\n\n\n\x1dVA\x03`), 'el ticket no termina en los guiones, cinco saltos y el corte');
      await fotografiar(p, parrilla, 'tarjeta-impresora');

      // 4. "Barra" becomes a screen: registered with its category, found by
      // the search, and its test order reaches the stand-in.
      await pulsarConAviso(p, barra.getByRole('button', { name: 'Usar Pantalla KDS' }), 'Estación "Barra" guardada');
      const filtroSede = `sede_id=eq.${encodeURIComponent(sede)}`;
      const registro = await esperar(async () => {
        const [c] = await filas(nube, 'pantallas_kds_categorias', filtroSede);
        return c?.categorias_ids?.length ? c : null;
      }, 'las categorías de la pantalla');
      assert.equal(registro.nombre_pantalla, 'KDS Barra');
      assert.deepEqual(registro.categorias_ids, ['e2e-bebidas']);
      assert.deepEqual((await filas(nube, 'pantallas_kds', filtroSede)).map((x) => x.nombre), ['KDS Barra']);
      await pulsarConAviso(p, p.getByRole('button', { name: 'Buscar pantallas' }), '1 pantalla digital detectada');
      await pulsarConAviso(p, barra.getByRole('button', { name: 'Probar Pantalla' }), 'Comanda de prueba enviada a la pantalla "KDS Barra"');
      const [comanda] = await esperar(async () => {
        const c = await filas(nube, 'comandas_kds', `p_sede_id=eq.${encodeURIComponent(sede)}`);
        return c.length ? c : null;
      }, 'la comanda de prueba');
      assert.equal(comanda.p_mesa_identificador, 'Prueba POS (Barra)');
      assert.equal(comanda.p_comentario_general, '[PRUEBA_KDS]');
      assert.equal(comanda.p_pantalla_destino, 'KDS Barra');
      assert.deepEqual(comanda.p_items.map((i) => [i.producto_id, i.nombre]), [['test_kds', 'Prueba de conexión (Barra)']]);
      await fotografiar(p, barra, 'tarjeta-pantalla');

      // 5. One product overridden to "Parrilla", searched without accents.
      const parrillaId = (await llamar('GetEstacionesImpresion')).find((e) => e.nombre === 'Parrilla').id;
      await p.getByRole('button', { name: /Personalizar productos individuales/ }).click();
      await p.getByLabel('Buscar producto').fill('cafe con');
      const destino = p.getByLabel('Destino de Café con Leche');
      await destino.waitFor();
      assert.equal(await p.getByLabel(/^Destino de /).count(), 1);
      await destino.focus();
      await destino.selectOption(parrillaId);
      await toast(p, 'Destino de producto actualizado');
      assert.equal(await destino.inputValue(), parrillaId);
      await fotografiar(p, p.locator('section').filter({ has: p.getByLabel('Buscar producto') }).last(), 'panel-overrides');

      // 6. Every choice is kept through a reload, and the bridge agrees.
      await abrirImpresoras(p, terminal);
      await pestana.click();
      await parrilla.waitFor();
      assert.equal(await parrilla.getByLabel('Modo impresión').inputValue(), 'escpos');
      assert.equal(await chipCategoria(parrilla, 'Carnes').getAttribute('aria-pressed'), 'true');
      assert.equal(await barra.getByLabel('Salida de Barra').inputValue(), 'pantalla:KDS Barra');
      await p.getByRole('button', { name: /Personalizar productos individuales/ }).click();
      await p.getByLabel('Destino de Café con Leche').waitFor();
      assert.equal(await p.getByLabel('Destino de Café con Leche').inputValue(), parrillaId);
      const estaciones = await llamar('GetEstacionesImpresion');
      assert.deepEqual(estaciones.map((e) => e.nombre), ['Cocina', 'Barra', 'Parrilla']);
      const enParrilla = porId(estaciones, parrillaId);
      assert.deepEqual([enParrilla.impresora, enParrilla.tipo_impresora, enParrilla.es_principal, enParrilla.categorias_ids], ['Cola-A', 'escpos', false, ['e2e-carnes']]);
      const enBarra = porId(estaciones, 'est_barra');
      assert.deepEqual([enBarra.impresora, enBarra.tipo_impresora], ['pantalla:KDS Barra', 'pantalla']);
      const categorias = await llamar('GetCategoriasParaEstaciones');
      assert.deepEqual(categorias.filter((c) => c.separa_comanda).map((c) => c.id).sort(), ['e2e-carnes', 'e2e-postres']);
      assert.equal(porId(categorias, 'e2e-carnes').estacion_id, parrillaId);
      const productos = await llamar('GetProductosParaEstaciones', '');
      assert.equal(porId(productos, 'e2e-cafe').estacion_id, parrillaId);
      assert.equal(porId(productos, 'e2e-lomo').estacion_efectiva_id, parrillaId);

      // 7. "Parrilla" deleted after the confirmation: its category and its
      // product fall back to the principal.
      await parrilla.getByRole('button', { name: 'Eliminar estación' }).click();
      const confirmacion = p.getByRole('dialog', { name: 'Eliminar Estación' });
      await confirmacion.getByText('Sus productos se imprimirán en la estación principal.', { exact: false }).waitFor();
      await pulsarConAviso(p, confirmacion.getByRole('button', { name: 'Eliminar' }), 'Estación "Parrilla" eliminada');
      await parrilla.waitFor({ state: 'detached' });
      assert.equal(await p.getByTestId('insignia-estaciones').textContent(), '2');
      const despues = await llamar('GetProductosParaEstaciones', '');
      assert.deepEqual([porId(despues, 'e2e-cafe').estacion_efectiva_id, porId(despues, 'e2e-lomo').estacion_efectiva_id], ['est_barra', 'est_cocina']);
      assert.equal(porId(despues, 'e2e-cafe').estacion_id, '');
      assert.equal(porId(await llamar('GetCategoriasParaEstaciones'), 'e2e-carnes').estacion_id, '');
      await p.getByRole('button', { name: 'Nueva Estación' }).click();
      await p.getByRole('dialog', { name: 'Nueva Estación de Impresión' }).waitFor();
    } finally {
      nube.cerrar();
      await nav?.cerrar();
      await terminal?.cerrar();
      await cups.cerrar();
    }
  });
}
