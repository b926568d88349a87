// The end-of-day screen on the real terminal with a capture printer: two
// sales, the X reading in dollars, the Z closing in both currencies approved
// by a manager's PIN, and the reprint from the history.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, buscarBaseDatos, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { esperarCrudos } from '../captura.mjs';
import { aprobarComoGerente, sembrarGerente } from './admin.mjs';


export default function ({ prueba }) {
  prueba('finalizar día: métodos y crédito, reporte X en dólares, cierre Z en ambas monedas con el PIN del gerente y reimpresión', async () => {
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
    const terminal = await iniciarTerminal({
      entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'caja' },
    });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await entrarAlMarco(pagina, terminal);
      // The tour's invitation would stand over the screen.
      await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_cierres', 'true'));
      const bd = buscarBaseDatos(terminal.conf);
      sql(bd, "UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
        + "copias_recibo = 1, recibo_moneda = 'usd', tasa_bcv_nube = 40 WHERE id = 1");
      // A sale names the till's branch and a cashier it knows.
      sql(bd, "INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('e2e-cajera', 'Cajera E2E', 'cajero')");
      const sede = sql(bd, 'SELECT sede_id FROM Configuracion_Local WHERE id = 1');
      const linea = (precio) => [{ producto_id: 'e2e-p', nombre: 'Arepa', cantidad: 1, precio_unitario: precio }];
      await pagina.evaluate(async ([a, b, s]) => {
        const app = window.tarvo.App;
        await app.FinalizarVenta('', s, 'e2e-cajera', '', '', '', '', '', a, [{ tipo_pago: 'Efectivo USD', monto: 10 }], 10, 10, 40, 0, 0);
        await app.FinalizarVenta('', s, 'e2e-cajera', '', 'Cliente Fiado', '', '', '', b, [{ tipo_pago: 'Zelle', monto: 5 }], 12, 5, 40, 0, 0);
      }, [linea(10), linea(12), sede]);

      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Finalizar Día' }).click();
      const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
      if (await invitacion.isVisible().catch(() => false)) await invitacion.click();
      const metodos = pagina.getByRole('list', { name: 'Métodos de pago' });
      await metodos.getByText('Efectivo USD:').waitFor({ timeout: 10000 });
      await metodos.getByText('Zelle:').waitFor();
      await metodos.getByText('Crédito:').waitFor();
      await pagina.getByText('2 ventas').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-finalizar-dia-cerrar.png') });

      // An X in dollars: one raw ticket with the X title.
      await pagina.getByRole('button', { name: /Reporte X/ }).click();
      const dialogoX = pagina.getByRole('dialog', { name: 'Imprimir Reporte X' });
      await dialogoX.getByRole('radio', { name: /Solo en Dólares/ }).click();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-finalizar-dia-dialogo.png') });
      await dialogoX.getByRole('button', { name: 'Imprimir Reporte X' }).click();
      await dialogoX.waitFor({ state: 'detached' });
      const x = await esperarCrudos(captura, 1);
      assert.ok(x.includes('===  REPORTE X  ==='));
      assert.ok(!x.includes(' Bs\n'));
      await pagina.getByRole('button', { name: 'Aceptar' }).click().catch(() => {});

      // The Z in both currencies: the signed-in cashier is no manager, so a
      // manager's PIN approves it; the cashier stays signed in, sees the
      // notice naming the currency, and the screen shows report 2 empty.
      assert.ok(sembrarGerente(terminal), 'sin tabla de usuarios donde sembrar un gerente');
      // The back end refuses a Z that comes without a manager's approval,
      // whatever the page asked: nothing is closed or printed.
      const sinAprobacion = await pagina.evaluate(() => window.tarvo.App.ProcesarCierreZ({}, 'ambos', '')
        .then(() => 'aceptado', (e) => e?.message ?? String(e)));
      assert.equal(sinAprobacion, 'Se requiere la aprobación de un gerente para procesar el Cierre Z');
      assert.equal(sql(bd, "SELECT COUNT(*) FROM Cierres_Caja WHERE tipo_reporte = 'Z'"), '0');
      await pagina.getByRole('button', { name: /Cierre Z/ }).click();
      const dialogoZ = pagina.getByRole('dialog', { name: 'Confirmar Cierre Z' });
      await dialogoZ.getByRole('radio', { name: /Ambas Monedas/ }).click();
      await dialogoZ.getByRole('button', { name: 'Confirmar Cierre Z' }).click();
      await pagina.getByTestId('descripcion-aprobacion').waitFor();
      assert.equal(sql(bd, "SELECT COUNT(*) FROM Cierres_Caja WHERE tipo_reporte = 'Z'"), '0');
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-finalizar-dia-pin-z.png') });
      assert.ok(await aprobarComoGerente(pagina), 'sin diálogo de PIN de gerente');
      await pagina.getByText('Cierre Z procesado exitosamente en Ambas monedas ($ y Bs).').waitFor({ timeout: 10000 });
      await dialogoZ.waitFor({ state: 'detached' });
      await pagina.getByText('0 ventas').waitFor({ timeout: 10000 });
      await pagina.getByText('#2').first().waitFor();
      await pagina.getByText('Cajera E2E').first().waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-finalizar-dia-z-hecho.png') });
      const z = await esperarCrudos(captura, 2);
      assert.ok(z.includes('===  REPORTE Z  ==='));
      assert.equal(sql(bd, "SELECT COUNT(*) FROM Cierres_Caja WHERE tipo_reporte = 'Z'"), '1');
      const resumen = await pagina.evaluate(() => window.tarvo.App.ObtenerDetalleCierre());
      assert.equal(resumen.numero_informe, 2);
      assert.equal(resumen.cantidad_ventas, 0);

      // The history lists it; its reprint writes the Z ticket again.
      await pagina.getByRole('tab', { name: 'Historial de Informes' }).click();
      const lista = pagina.getByRole('list', { name: 'Reportes Z' });
      await lista.getByText('Informe Z #1').waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-finalizar-dia-historial.png') });
      await lista.getByRole('button', { name: 'Reimprimir' }).click();
      const re = await esperarCrudos(captura, 3);
      assert.ok(re.includes('===  REPORTE Z  ==='));
      // A reprint is its original: a physical count only when one was made.
      assert.equal(re.includes('CONTEO FISICO:'), z.includes('CONTEO FISICO:'));
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
