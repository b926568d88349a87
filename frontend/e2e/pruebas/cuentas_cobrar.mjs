// The receivables screen in the real terminal without a cloud: the debtors
// of a seeded database, one debtor's debts, a part payment in bolívares
// queued locally, and the two pictures at 1024×768.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal, sqlite as sql } from '../terminal.mjs';
import { abrirMostrador } from '../mostrador_abierto.mjs';
import { omitir } from '../omitir.mjs';


const SIEMBRA = `
UPDATE Configuracion_Local SET tasa_bcv_nube = 40, puntos_ajuste = 0 WHERE id = 1;
INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tipo, estado, fecha_creacion)
  VALUES ('e2e-deuda-0001', '', 'sistema', 'María Fernández', 10, 'venta_rapida', 'cobrado', '2026-12-08T12:30:00-04:00'),
         ('e2e-deuda-0002', '', 'sistema', 'Carlos Mendoza', 9, 'venta_rapida', 'cobrado', '2026-12-12T10:40:00-04:00');
INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario)
  VALUES ('e2e-dl1', 'e2e-deuda-0001', 'x', 'Arepa Reina Pepiada', 2, 5);
INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, cliente_id, nombre_eventual, monto_adeudado, estado, numero_documento, total_original, fecha_venta)
  VALUES ('e2e-cxc-1', 'e2e-deuda-0001', 'cli-maria', 'María Fernández', 10, 'pendiente', 'F-000090', 10, '2026-12-08T12:30:00-04:00'),
         ('e2e-cxc-2', 'e2e-deuda-0002', '', 'Carlos Mendoza', 9, 'pendiente', 'F-000094', 9, '2026-12-12T10:40:00-04:00');
`;

export default function ({ prueba }) {
  prueba('cuentas por cobrar: los deudores, sus facturas y un abono en bolívares encolado sin nube', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      const bd = await abrirMostrador(pagina, terminal, SIEMBRA);
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cuentas por Cobrar' }).click();
      const deudores = pagina.getByRole('region', { name: 'Clientes con deuda' });
      await deudores.getByRole('button', { name: /MARÍA FERNÁNDEZ/i }).click({ timeout: 10000 });
      const tabla = pagina.getByRole('region', { name: 'Facturas del cliente' });
      await tabla.getByText('2x Arepa Reina Pepiada').waitFor({ timeout: 10000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cuentas-cobrar-lista.png') });

      await tabla.getByRole('button', { name: 'Cobrar' }).click();
      const dialogo = pagina.getByRole('dialog');
      await dialogo.getByRole('button', { name: 'Monto en Bs' }).click();
      await dialogo.getByLabel('Monto a Cobrar (Bs)').fill('200');
      await dialogo.getByText(/Restará: 5\.00/).waitFor();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-cuentas-cobrar-dialogo.png') });
      await dialogo.getByRole('button', { name: 'Abonar $5.00' }).click();
      await pagina.getByText('Abono de $5.00 USD aplicado. Resta en factura: $5.00 USD (Encolado local ✓)').waitFor({ timeout: 10000 });
      assert.equal(sql(bd, "SELECT estado FROM Sync_Outbox WHERE entidad = 'abono_credito'"), 'pendiente');
      assert.equal(sql(bd, "SELECT monto_adeudado FROM Cuentas_Por_Cobrar WHERE id = 'e2e-cxc-1'"), '5.0');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
