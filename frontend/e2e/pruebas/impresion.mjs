// The real executable against the tests' own print scheduler: the page
// lists its queues and keeps every printer setting through a save.
import assert from 'node:assert/strict';
import { iniciarProgramadorCups } from '../cups.mjs';
import { abrirNavegador, iniciarTerminal } from '../terminal.mjs';

export default function ({ prueba }) {
  prueba('la página ve las colas de impresión y guarda los ajustes de impresora', async () => {
    const cups = await iniciarProgramadorCups();
    let terminal;
    let nav;
    try {
      await cups.agregarCola('Cocina');
      await cups.agregarCola('Caja-80mm');
      terminal = await iniciarTerminal({ entorno: { CUPS_SERVER: cups.socket } });
      nav = await abrirNavegador();
      const { pagina } = nav;
      await pagina.goto(terminal.url);
      await pagina.waitForFunction(() => window.tarvo?.App?.ObtenerImpresoras, null, { timeout: 10000 });

      assert.deepEqual(await pagina.evaluate(() => window.tarvo.App.ObtenerImpresoras()), ['Caja-80mm', 'Cocina']);

      const ajustes = {
        impresora_recibo: 'Caja-80mm', impresora_cocina: 'Cocina', impresora_credito: 'Caja-80mm',
        tipo_impresora_recibo: 'escpos', papel_recibo: '58mm', copias_recibo: 2, copias_cocina: 3,
        margen_recibo: '{"arriba":2,"abajo":8,"izquierda":1,"derecha":1}', cabecera_recibo: 'Bienvenidos\nÑandú',
        pie_recibo: '¡Vuelva pronto!', nombre_empresa: '', recibo_logo: true, logo_full_width: true,
        recibo_nombre: false, recibo_barras: true, recibo_moneda: 'bs', recibo_propina: false,
        fuente_recibo: 'DejaVu Sans Mono', tamano_fuente_recibo: 120, tamano_fuente_cocina: 90,
      };
      await pagina.evaluate((a) => window.tarvo.App.SavePrinterConfig(a), ajustes);
      assert.deepEqual(await pagina.evaluate(() => window.tarvo.App.GetPrinterConfig()), ajustes);
    } finally {
      await nav?.cerrar();
      await terminal?.cerrar();
      await cups.cerrar();
    }
  });
}
