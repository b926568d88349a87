// The tables view on the real executable in capture mode: a round sent to
// two kitchen stations from the cart, the account reopened with its rounds
// and a second round, a park with F8, a reprint, a void with the manager's
// PIN, the release of a table paid at the table, the general wording and F9
// of the standard layout.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal, sqlite } from '../terminal.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { documentosCapturados, esperar } from '../espera.mjs';
import { omitir } from '../omitir.mjs';

const PIN_GERENTE = '8642';

const SIEMBRA = [
  "INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, activa) VALUES "
    + "('e2e-cocina', 'Cocina', 'Cocina', 'windows', 1), ('e2e-barra', 'Barra', 'Barra', 'windows', 1);",
  "INSERT INTO Categorias (id, nombre, estacion_id) VALUES ('e2e-platos', 'Platos', 'e2e-cocina'), ('e2e-bebidas', 'Bebidas', 'e2e-barra');",
  "INSERT INTO Productos (id, nombre, precio_venta, activo, categoria_id) VALUES "
    + "('e2e-arepa', 'Arepa', 4, 1, 'e2e-platos'), ('e2e-cachapa', 'Cachapa', 6, 1, 'e2e-platos'), "
    + "('e2e-jugo', 'Jugo', 2.5, 1, 'e2e-bebidas');",
  `INSERT OR REPLACE INTO Usuarios (id, nombre, pin_hash, rol) VALUES ('e2e-gerente', 'Gerente E2E', '${PIN_GERENTE}', 'GERENTE');`,
].join('\n');

export default function ({ prueba }) {
  prueba('la vista de mesas: comanda, ronda nueva, espera, reimpresión, anulación y liberación', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-mesas-'));
    let terminal;
    let nav;
    try {
      terminal = await iniciarTerminal({ entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'Cocina,Barra' } });
      nav = await abrirNavegador();
      const { pagina } = nav;
      const bd = await abrirMostrador(pagina, terminal, SIEMBRA);
      // The view's tour invitation would stand over the cards in the screenshots.
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_mesas', 'true'));
      // The documents printed after the first `desde`, once `listo(docs)`.
      const impresos = (desde, listo, descripcion) => esperar(() => {
        const d = documentosCapturados(captura).slice(desde);
        return listo(d) ? d : null;
      }, descripcion);
      const carrito = pagina.getByRole('complementary', { name: 'Carrito' });
      const tarjeta = (nombre) => pagina.getByRole('button', { name: nombre, exact: true });
      const mesas = () => pagina.getByRole('button', { name: /^Mesas/ }).first().click();

      // 1. A round to the kitchen from the cart.
      // A product's card, not the category chip of the same name.
      const producto = (nombre) => pagina.getByRole('button', { name: nombre, exact: true }).last().click();
      for (const p of ['Arepa', 'Cachapa', 'Jugo']) await producto(p);
      await carrito.getByPlaceholder('Mesa (opc.)').fill('9');
      await carrito.getByPlaceholder('Mesa (opc.)').press('Enter');
      await carrito.getByPlaceholder('Nombre mesero(a)...').fill('Luisa');
      await carrito.getByRole('button', { name: 'Comanda (Cocina)' }).click();
      await pagina.getByText('Comanda enviada a Cocina ✓').waitFor();
      await pagina.getByRole('heading', { name: '1 mesa abierta' }).waitFor();
      const mesa9 = pagina.getByRole('listitem').filter({ has: tarjeta('Mesa 9') });
      await mesa9.getByText('0 min').waitFor();
      await mesa9.getByText('12,50 USD').waitFor();
      await mesa9.getByText('Luisa').waitFor();
      const primera = await impresos(0, (d) => new Set(d.map((x) => x.impresora)).size >= 2, 'las comandas de las dos estaciones');
      assert.deepEqual([...new Set(primera.map((d) => d.impresora))].sort(), ['Barra', 'Cocina']);
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'mesas-restaurante-oscuro.png') });
      await pagina.evaluate(() => document.documentElement.classList.replace('dark', 'light'));
      await pagina.evaluate(() => document.documentElement.classList.add('light', 'theme-claro'));
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'mesas-restaurante-claro.png') });

      // 2. Reopened with its round, a second round prints only the new line.
      await tarjeta('Mesa 9').click();
      await carrito.getByText('Ronda #1').first().waitFor();
      await producto('Arepa');
      await carrito.getByText('+ Ronda #2').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'mesas-cuenta-reabierta.png') });
      const antes = documentosCapturados(captura).length;
      await carrito.getByRole('button', { name: 'Comanda (Cocina)' }).click();
      await pagina.getByText('Comanda enviada a Cocina ✓').first().waitFor();
      const segunda = await impresos(antes, (d) => d.length > 0, 'la comanda de la segunda ronda');
      assert.deepEqual(segunda.map((d) => d.impresora), ['Cocina']);
      assert.match(segunda[0].texto, /Ronda 2/);
      assert.match(segunda[0].texto, /AREPA/);
      assert.doesNotMatch(segunda[0].texto, /CACHAPA/);

      // 3. A new sale parked with F8.
      await pagina.getByRole('button', { name: /^Catálogo/ }).click();
      await producto('Jugo');
      await pagina.keyboard.press('F8');
      await pagina.getByText('Venta guardada en espera sin imprimir. ¡Nueva venta lista!').waitFor();
      await mesas();
      await pagina.getByRole('heading', { name: '2 mesas abiertas' }).waitFor();

      // 4. A reprint of the whole account.
      const antesReimpresion = documentosCapturados(captura).length;
      await mesa9.getByRole('button', { name: 'Reimprimir Comanda Completa' }).click();
      await pagina.getByText('Comanda re-impresa ✓').waitFor();
      const reimpresas = await impresos(antesReimpresion, (d) => d.length > 0, 'la reimpresión');
      assert.ok(reimpresas.some((d) => /REIMPRESI/.test(d.texto)), 'sin la marca de reimpresión');

      // 5. A void from the card with the manager's PIN and a reason.
      const antesAnular = documentosCapturados(captura).length;
      await mesa9.hover();
      await mesa9.getByRole('button', { name: 'Anular mesa' }).click();
      await pagina.getByLabel('PIN de gerente').fill(PIN_GERENTE);
      await pagina.getByPlaceholder('Escribe la razón detallada de la anulación...').fill('El cliente se retiró');
      await pagina.getByRole('button', { name: 'Aceptar' }).click();
      await pagina.getByText('Mesa "Mesa 9" anulada. Comanda cancelada en cocina.').waitFor();
      await tarjeta('Mesa 9').waitFor({ state: 'detached' });
      await impresos(antesAnular, (d) => d.some((x) => x.texto.includes('ORDEN ANULADA')), 'el ticket de anulación');

      // 6. The parked sale paid at the table, then released with F10.
      sqlite(bd, "UPDATE Pedidos SET total_pagado = total, saldo_pendiente = 0, estado_mesa = 'PAGADA_EN_MESA' WHERE nombre_eventual = 'Orden'");
      await pagina.getByRole('button', { name: 'Actualizar' }).click();
      await pagina.getByText('Pagada en Mesa').waitFor();
      await tarjeta('Orden').click();
      await carrito.getByRole('button', { name: 'Finalizar Pagada (F10)' }).waitFor();
      await pagina.keyboard.press('F10');
      await pagina.getByRole('dialog', { name: 'Liberar Mesa Pagada' }).waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'mesas-liberar.png') });
      await pagina.getByRole('button', { name: 'Liberar Mesa', exact: true }).click();
      await pagina.getByText('Mesa "Orden" liberada exitosamente.').waitFor();
      await mesas();
      await tarjeta('Orden').waitFor({ state: 'detached' });

      // 7. The general wording, over a sale parked there.
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_rubro', 'general'));
      await entrarAlMarco(pagina, terminal);
      await pagina.getByRole('button', { name: /^Catálogo/ }).click();
      await producto('Jugo');
      await pagina.keyboard.press('F8');
      await pagina.getByText('Venta guardada en espera sin imprimir. ¡Nueva venta lista!').waitFor();
      await pagina.getByRole('button', { name: /^Ventas Guardadas/ }).first().click();
      await pagina.getByRole('heading', { name: /cuentas? guardadas?$/ }).waitFor();
      await pagina.getByText('Recuperar cuenta').first().waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'mesas-general.png') });

      // 8. F9 of the standard layout sends a round to the kitchen.
      sqlite(bd, "UPDATE Configuracion_Local SET diseno = 'estandar'");
      await pagina.evaluate(() => {
        localStorage.setItem('tarvo_pos_rubro', 'restaurante');
        localStorage.setItem('tarvo_pos_diseno', 'estandar');
      });
      await entrarAlMarco(pagina, terminal);
      const buscador = pagina.getByPlaceholder('Buscar producto por nombre o escanear código de barras...');
      await buscador.fill('Cachapa');
      await buscador.press('Enter');
      const antesF9 = documentosCapturados(captura).length;
      await buscador.press('F9');
      await pagina.getByText('Comanda enviada a Cocina ✓').waitFor();
      await impresos(antesF9, (d) => d.some((x) => x.texto.includes('CACHAPA')), 'la comanda de F9');
    } finally {
      await nav?.cerrar();
      await terminal?.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
