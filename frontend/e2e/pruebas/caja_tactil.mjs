// The counter as a cashier's finger meets it at the window's own size
// (1024 × 768): a tap anywhere on a card's similar-products chip filters and
// never removes the line, five lines in the cart leave four whole in sight
// with the newest among them, every control of the sale and the checkout is
// at least 44 × 44 px and lies under nothing, the tables view on a touch
// screen shows the void button of every card, a drawn kitchen ticket of a
// long dish stays on the paper, a fresh till paints no lock screen before
// its setup wizard, and nothing that floats (the tour's cards, toasts, the
// offline line) covers what it points at or what a finger must press.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal } from '../terminal.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { esperar } from '../espera.mjs';
import { tapadosPorAvisos } from '../tapados.mjs';
import { omitir } from '../omitir.mjs';
import { quieta } from '../quieta.mjs';


const SIEMBRA = `
INSERT INTO Productos (id, nombre, precio_venta, activo, grupo_similar) VALUES
  ('e2e-carne', 'Empanada de Carne', 2, 1, 'Empanadas'), ('e2e-queso', 'Empanada de Queso', 2, 1, 'Empanadas'),
  ('e2e-pabellon', 'Pabellón Criollo con Tajadas', 8.8, 1, ''), ('e2e-jugo', 'Jugo de Naranja', 2.5, 1, ''),
  ('e2e-cafe', 'Café Negro', 1.5, 1, ''), ('e2e-cachapa', 'Cachapa con Queso de Mano', 6, 1, '');
UPDATE Configuracion_Local SET tasa_bcv_nube = 53 WHERE id = 1;
`;
const CINCO = ['Empanada de Carne', 'Pabellón Criollo con Tajadas', 'Jugo de Naranja', 'Café Negro', 'Cachapa con Queso de Mano'];


// Every control under `selector` that is on screen: those smaller than
// 44 × 44 px and those whose middle is covered by something else.
function revisarControles(pagina, selector) {
  return pagina.evaluate((sel) => {
    const raiz = document.querySelector(sel);
    const nombre = (el) => el.getAttribute('aria-label') || el.title || el.placeholder || el.textContent.trim().slice(0, 30) || el.tagName;
    const controles = [...raiz.querySelectorAll('button, input, select, [role="button"]')].filter((el) => {
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0 || el.disabled) return false;
      // Only what a finger can reach: inside the window and not scrolled away.
      let p = el.parentElement;
      while (p) {
        const c = p.getBoundingClientRect();
        if (getComputedStyle(p).overflowY !== 'visible' && (r.top < c.top - 1 || r.bottom > c.bottom + 1)) return false;
        p = p.parentElement;
      }
      return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
    });
    const pequenos = controles.filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width < 43.5 || r.height < 43.5;
    }).map((el) => `${nombre(el)} ${Math.round(el.getBoundingClientRect().width)}×${Math.round(el.getBoundingClientRect().height)}`);
    const tapados = controles.filter((el) => {
      const r = el.getBoundingClientRect();
      const encima = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return encima && !el.contains(encima);
    }).map((el) => nombre(el));
    return { cuantos: controles.length, pequenos, tapados };
  }, selector);
}

// At least four of the five lines stand whole in the cart's list, the newest among them.
async function cuatroLineasEnVista(lineas) {
  const enVista = await lineas.evaluate((ul) => {
    const c = ul.getBoundingClientRect();
    return [...ul.children].filter((li) => {
      const r = li.getBoundingClientRect();
      return r.top >= c.top - 0.5 && r.bottom <= c.bottom + 0.5;
    }).map((li) => li.querySelector('[title]').title);
  });
  assert.ok(enVista.length >= 4, `sólo ${enVista.length} líneas enteras a la vista: ${enVista}`);
  assert.ok(enVista.includes(CINCO.at(-1)), `la línea nueva no está a la vista: ${enVista}`);
}

export default function ({ prueba }) {
  prueba('el mostrador a 1024 × 768: la ficha de similares, cinco líneas, los controles de la venta y el cobro', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await abrirMostrador(pagina, terminal, SIEMBRA);
      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      const lineas = carrito.getByRole('list', { name: 'Líneas del carrito' });
      const buscador = pagina.getByPlaceholder('Buscar producto o escanear...');
      const tarjeta = (n) => catalogo.getByRole('button', { name: n, exact: true });
      await tarjeta('Empanada de Carne').waitFor({ timeout: 10000 });

      // A tap at either end or the middle of the chip of a card in the cart.
      await tarjeta('Empanada de Carne').click();
      const total = await carrito.getByTestId('total-usd').textContent();
      const ficha = tarjeta('Empanada de Carne').getByTitle('Ver el producto similar de "Empanadas"');
      const caja = await ficha.boundingBox();
      for (const x of [2, caja.width / 2, caja.width - 2]) {
        await buscador.fill('');
        await pagina.mouse.click(caja.x + x, caja.y + caja.height / 2);
        assert.equal(await buscador.inputValue(), 'Empanadas', `un toque a ${x} px de la ficha no filtró`);
        assert.equal(await carrito.getByTestId('total-usd').textContent(), total, `un toque a ${x} px de la ficha cambió el carrito`);
        assert.equal(await lineas.getByRole('listitem').count(), 1);
      }
      await buscador.fill('');

      // Five lines: four stand whole with their buttons, the newest among them.
      for (const n of CINCO.slice(1)) await tarjeta(n).click();
      await quieta(pagina);
      await cuatroLineasEnVista(lineas);
      const venta = await revisarControles(pagina, 'main');
      assert.ok(venta.cuantos > 20, `sólo ${venta.cuantos} controles`);
      assert.deepEqual(venta.pequenos, [], 'controles de la venta bajo 44 px');
      assert.deepEqual(venta.tapados, [], 'controles de la venta tapados');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mostrador-cinco-lineas.png') });

      // Checkout: an 8 % tip with one line in bolívares.
      await carrito.getByRole('button', { name: 'COBRAR (F10)' }).click();
      const cobro = pagina.getByRole('dialog', { name: 'Cobrar Factura' });
      await cobro.getByLabel('Método de pago').selectOption('Efectivo Bs');
      await cobro.getByRole('button', { name: /^8%/ }).click();
      const aPagarBs = (await cobro.getByTestId('a-pagar-bs').textContent()).replace('Bs ', '');
      const campoBs = cobro.getByLabel('Monto Bs (BCV)');
      assert.equal((await campoBs.inputValue()).replace('.', ','), aPagarBs.replace(/\./g, ''), 'la línea en Bs no sigue la propina');
      await quieta(pagina);
      const enCobro = await revisarControles(pagina, '[role="dialog"]');
      assert.deepEqual(enCobro.pequenos, [], 'controles del cobro bajo 44 px');
      assert.deepEqual(enCobro.tapados, [], 'controles del cobro tapados');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cobro-propina-bolivares.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('cinco líneas con tarifa, notas y similares dejan cuatro enteras con sus controles de 44 px sin tapar', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      // As the demo's lines carry them: a price list (each line's selector),
      // preparation notes (each line's comment) and similar products.
      await abrirMostrador(pagina, terminal, `${SIEMBRA}
        INSERT INTO Listas_Precios (id, nombre, estado_activo) VALUES ('e2e-mayor', 'Mayorista', 1);
        UPDATE Productos SET notas_preparacion = '["Sin cebolla","Con queso","Bien cocido"]' WHERE id IN ('e2e-pabellon', 'e2e-cachapa');
        UPDATE Productos SET notas_preparacion = '["Sin azúcar"]' WHERE id = 'e2e-cafe';`);
      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      const lineas = carrito.getByRole('list', { name: 'Líneas del carrito' });
      await carrito.getByLabel('Lista de precios general de la orden').waitFor({ timeout: 10000 });
      for (const n of CINCO) await catalogo.getByRole('button', { name: n, exact: true }).click({ timeout: 10000 });
      await quieta(pagina);
      assert.equal(await lineas.getByLabel('Seleccionar tarifa individual para este producto').count(), 5);
      await lineas.getByText('Sin cebolla · Con queso · Bien cocido').first().waitFor();
      await cuatroLineasEnVista(lineas);
      const venta = await revisarControles(pagina, 'main');
      assert.deepEqual(venta.pequenos, [], 'controles de la venta bajo 44 px');
      assert.deepEqual(venta.tapados, [], 'controles de la venta tapados');
      // The line's own list is still chosen from its line.
      await lineas.getByLabel('Seleccionar tarifa individual para este producto').last().selectOption({ label: 'Precio Base ($6,00)' });
      await lineas.getByText('Base manual').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mostrador-cinco-lineas-tarifas-notas.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('la guía, los avisos y la línea sin conexión no tapan controles; el mesero y la cabecera de la mesa caben', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      // The page's clock runs as the real one until the stack of notices
      // below, which it holds still: on a slow machine the first would
      // expire before the third came.
      await pagina.clock.install();
      await abrirMostrador(pagina, terminal, SIEMBRA);
      const catalogo = pagina.getByRole('region', { name: 'Catálogo' });
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      await catalogo.getByRole('button', { name: 'Empanada de Carne', exact: true }).click();

      // Each step's card beside its ring, never over it.
      await pagina.keyboard.press('F1');
      const tarjeta = pagina.getByRole('dialog', { name: 'Guía interactiva' });
      for (const paso of ['1 de 3', '2 de 3', '3 de 3']) {
        await tarjeta.getByText(`Punto de Venta • ${paso}`).waitFor();
        await quieta(pagina);
        const { anillo, caja } = await pagina.evaluate(() => ({
          anillo: document.querySelector('[data-testid="anillo-guia"]')?.getBoundingClientRect().toJSON(),
          caja: document.querySelector('[role="dialog"][aria-label="Guía interactiva"]').getBoundingClientRect().toJSON(),
        }));
        assert.ok(caja.left >= 0 && caja.top >= 0 && caja.right <= 1024 && caja.bottom <= 768, `paso ${paso}: la tarjeta sale de la ventana`);
        if (anillo) {
          const cruza = Math.min(caja.right, anillo.right) > Math.max(caja.left, anillo.left) && Math.min(caja.bottom, anillo.bottom) > Math.max(caja.top, anillo.top);
          assert.ok(!cruza, `paso ${paso}: la tarjeta tapa su objetivo ${JSON.stringify(anillo)} con ${JSON.stringify(caja)}`);
        }
        if (paso === '3 de 3') await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-guia-paso-cobrar.png') });
        await tarjeta.getByRole('button', { name: paso === '3 de 3' ? 'Entendido' : 'Siguiente' }).click();
      }
      await tarjeta.waitFor({ state: 'detached' });

      // A stack of failed receipt prints over "Acciones de Venta".
      await carrito.getByRole('button', { name: 'COBRAR (F10)' }).click();
      const cobro = pagina.getByRole('dialog', { name: 'Cobrar Factura' });
      await cobro.getByRole('combobox', { name: 'Método de pago' }).selectOption('Efectivo USD');
      await cobro.getByRole('button', { name: 'Cobrar' }).click();
      const acciones = pagina.getByRole('dialog', { name: 'Acciones de Venta' });
      await acciones.waitFor({ timeout: 10000 });
      await pagina.clock.pauseAt(await pagina.evaluate(() => Date.now() + 1000));
      for (let i = 0; i < 3; i++) {
        await acciones.getByRole('button', { name: 'Imprimir Recibo Térmico' }).click();
        await pagina.getByTestId('lista-toasts').getByRole('alert').nth(i).waitFor();
      }
      await quieta(pagina);
      const sobreAcciones = await tapadosPorAvisos(pagina);
      assert.ok(sobreAcciones.flotantes >= 3, `sólo ${sobreAcciones.flotantes} avisos`);
      assert.deepEqual(sobreAcciones.tapados, [], 'avisos sobre controles de "Acciones de Venta"');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-avisos-sobre-dialogo.png') });
      await pagina.clock.resume();
      await pagina.keyboard.press('Escape');
      await acciones.waitFor({ state: 'detached' });

      // Typing a waiter's name keeps the field usable; an open table's
      // header stays on one line.
      await catalogo.getByRole('button', { name: 'Café Negro', exact: true }).click();
      await carrito.getByPlaceholder('Mesa (opc.)').fill('9');
      await carrito.getByPlaceholder('Mesa (opc.)').press('Enter');
      const mesero = carrito.getByRole('combobox', { name: 'Mesero', exact: true });
      if (await mesero.count()) await mesero.selectOption({ label: '✍️ Escribir otro nombre...' });
      const libre = carrito.getByPlaceholder('Nombre mesero(a)...');
      await libre.fill('Sin mesero fijo');
      const anchoMesero = (await libre.boundingBox()).width;
      assert.ok(anchoMesero >= 120, `el campo del mesero mide ${anchoMesero} px`);
      await carrito.getByRole('button', { name: 'Sin Imprimir' }).click();
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_mesas', 'true'));
      await pagina.getByRole('button', { name: /^Mesas/ }).first().click();
      await pagina.getByRole('button', { name: /Mesa 9/ }).first().click();
      const cabecera = carrito.locator('header').first();
      await cabecera.getByText('Orden Abierta').waitFor({ timeout: 10000 });
      const alturas = await cabecera.evaluate((h) => ({ cabecera: h.getBoundingClientRect().height, titulo: h.querySelector('h2').getBoundingClientRect().height }));
      assert.ok(alturas.cabecera <= 46 && alturas.titulo <= 24, `la cabecera de la mesa ocupa más de una línea: ${JSON.stringify(alturas)}`);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mesa-abierta-cabecera.png') });

      // The terminal stops while a dialog is open: the offline line stays
      // off the dialog.
      await pagina.keyboard.press('F3');
      await pagina.getByRole('dialog', { name: 'Búsqueda de Productos' }).waitFor();
      await terminal.detener();
      await pagina.getByText('Sin conexión con el terminal. Reintentando…').waitFor({ timeout: 10000 });
      await quieta(pagina);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-sin-conexion-dialogo.png') });
      const caida = await tapadosPorAvisos(pagina);
      assert.deepEqual(caida.lineaSobre, [], 'la línea sin conexión cruza el borde de un diálogo');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('la vista de mesas en una pantalla táctil muestra "Anular mesa" en cada tarjeta', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    // A touch screen: no hover, a coarse pointer.
    const nav = await abrirNavegador({
      ancho: 1024, alto: 768,
      argumentos: ['--blink-settings=primaryHoverType=1,availableHoverTypes=1,primaryPointerType=2,availablePointerTypes=2'],
    });
    try {
      const { pagina } = nav;
      await abrirMostrador(pagina, terminal, SIEMBRA);
      assert.ok(await pagina.evaluate(() => matchMedia('(hover: none)').matches), 'la página no se ve táctil');
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_mesas', 'true'));
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      await pagina.getByRole('region', { name: 'Catálogo' }).getByRole('button', { name: 'Café Negro', exact: true }).click();
      await carrito.getByPlaceholder('Mesa (opc.)').fill('9');
      await carrito.getByPlaceholder('Mesa (opc.)').press('Enter');
      await carrito.getByRole('button', { name: 'Sin Imprimir' }).click();
      await pagina.getByRole('button', { name: /^Mesas/ }).first().click();
      const anular = pagina.getByRole('button', { name: 'Anular mesa' });
      await anular.waitFor();
      assert.equal(await anular.evaluate((b) => getComputedStyle(b).opacity), '1', 'el botón de anular no se ve sin hover');
      const mesas = await revisarControles(pagina, 'main');
      assert.deepEqual(mesas.pequenos, [], 'controles de las mesas bajo 44 px');
      assert.deepEqual(mesas.tapados, [], 'controles de las mesas tapados');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-mesas-tactil.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('la comanda dibujada de un plato de nombre largo cabe entera en el papel', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-comanda-larga-'));
    const terminal = await iniciarTerminal({ entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'Cocina' } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await abrirMostrador(pagina, terminal, `
        INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, activa) VALUES ('e2e-cocina', 'Cocina', 'Cocina', 'windows', 1);
        INSERT INTO Categorias (id, nombre, estacion_id) VALUES ('e2e-platos', 'Platos Principales', 'e2e-cocina');
        INSERT INTO Productos (id, nombre, precio_venta, activo, categoria_id, notas_preparacion) VALUES
          ('e2e-largo', 'Pabellón Criollo con Tajadas, Huevo Frito y Aguacate', 9, 1, 'e2e-platos', '["Sin cebolla", "Con extra queso rallado"]');`);
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      await pagina.getByRole('region', { name: 'Catálogo' }).getByRole('button', { name: /^Pabellón Criollo/ }).click();
      await carrito.getByPlaceholder('Mesa (opc.)').fill('12');
      await carrito.getByPlaceholder('Mesa (opc.)').press('Enter');
      await carrito.getByRole('button', { name: 'Comanda (Cocina)' }).click();
      const json = await esperar(() => readdirSync(captura).find((f) => f.endsWith('.json')), 'la comanda dibujada');
      const doc = JSON.parse(readFileSync(path.join(captura, json), 'utf8'));
      const px = new Map(doc.ops.filter((o) => o.op === 'font').map((o) => [o.id, o.px]));
      // The capture's metric: a code point is round(0.6 × px) wide.
      const ancho = (o) => [...o.text].length * Math.round(0.6 * px.get(o.font));
      const textos = doc.ops.filter((o) => o.op === 'text');
      const fuera = textos.filter((o) => o.x + ancho(o) > doc.width).map((o) => o.text);
      assert.deepEqual(fuera, [], 'textos que salen del papel');
      const todo = textos.map((o) => o.text).join(' ');
      assert.match(todo, /PABELLÓN CRIOLLO CON TAJADAS, HUEVO FRITO Y AGUACATE/);
      execFileSync('pdftoppm', ['-png', '-r', '100', '-singlefile', path.join(captura, json.replace('.json', '.pdf')),
        path.join(ARTEFACTOS, 'e2e-comanda-nombre-largo')]);
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });

  prueba('un terminal sin configurar pinta sólo la cara neutra hasta el asistente, cuadro a cuadro', async () => {
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: '' } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      // The face seen at every animation frame from the page's first script on.
      await nav.contexto.addInitScript(() => {
        window.__caras = [];
        const mirar = () => {
          const t = document.body?.innerText ?? '';
          const cara = document.getElementById('setup-password') ? 'asistente' : t.includes('PIN (Offline Seguro)') ? 'bloqueo' : 'neutra';
          if (window.__caras.at(-1) !== cara) window.__caras.push(cara);
          if (cara !== 'asistente') requestAnimationFrame(mirar);
        };
        requestAnimationFrame(mirar);
      });
      for (let vez = 0; vez < 5; vez++) {
        await pagina.goto(terminal.url);
        await pagina.locator('#setup-password').waitFor({ timeout: 15000 });
        await pagina.waitForFunction(() => window.__caras.at(-1) === 'asistente');
        const caras = await pagina.evaluate(() => window.__caras);
        assert.ok(!caras.includes('bloqueo'), `carga ${vez + 1}: se pintó la pantalla de bloqueo antes del asistente (${caras})`);
      }
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
