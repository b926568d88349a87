// The real executable in capture mode: a kitchen page asked for by the page
// through the bridge becomes one drawn document.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { abrirNavegador, iniciarTerminal } from '../terminal.mjs';

export default function ({ prueba }) {
  prueba('la página imprime una comanda dibujada de despacho', async () => {
    const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
    let terminal;
    let nav;
    try {
      terminal = await iniciarTerminal({
        entorno: { TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: 'Cocina' },
      });
      nav = await abrirNavegador();
      const { pagina } = nav;
      await pagina.goto(terminal.url);
      await pagina.waitForFunction(() => window.tarvo?.App?.ImprimirComandaGDI, null, { timeout: 10000 });

      const lineas = [
        { nombre: 'Tequeños', cantidad: 2, precio_unitario: 6, comentario: 'con salsa' },
        { nombre: 'Delivery', cantidad: 1, precio_unitario: 3.5 },
      ];
      await pagina.evaluate(
        (l) => window.tarvo.App.ImprimirComandaGDI('Cocina', null, null, '7f3a-b2', l, 'Mesa 4', 'ana', 1),
        lineas,
      );
      assert.deepEqual(readdirSync(captura).sort(), ['000001.json', '000001.pdf']);
      const doc = JSON.parse(readFileSync(path.join(captura, '000001.json'), 'utf8'));
      assert.equal(doc.printer, 'Cocina');
      assert.equal(doc.doc_name, 'Orden: DESPACHO');
      const textos = doc.ops.filter((o) => o.op === 'text').map((o) => o.text);
      for (const t of ['MESA 4', 'ANA', 'TEQUEÑOS', '>> con salsa', '[ #7F3A ]']) assert.ok(textos.includes(t), t);

      await assert.rejects(
        pagina.evaluate(() => window.tarvo.App.ImprimirComandaGDI('', null, null, '7f3a-b2', [], '', '', 1)),
        /error abriendo impresora de 'DESPACHO' \(\): no hay impresora configurada/,
      );
    } finally {
      await nav?.cerrar();
      await terminal?.cerrar();
      rmSync(captura, { recursive: true, force: true });
    }
  });
}
