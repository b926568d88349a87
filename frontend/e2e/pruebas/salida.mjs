// The outbox worker and the cloud stand-in as processes: an open account
// saved through the bridge reaches the cloud's pos_cuentas_abiertas by
// itself, and its outbox row is gone.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { abrirNavegador, buscarBaseDatos, iniciarTerminal, sqlite } from '../terminal.mjs';
import { abrirVinculada, iniciarNube, leerNube } from '../nube.mjs';
import { omitir } from '../omitir.mjs';

const SEDE_PRINCIPAL = '6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01';
const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

export default function ({ prueba }) {
  prueba('una cuenta guardada llega sola a la nube y su fila de salida se va', async () => {
    if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); return; }
    const nube = await iniciarNube();
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      const llamar = await abrirVinculada(pagina, terminal, nube, SEDE_PRINCIPAL);

      const id = await llamar('GuardarComandaSinImprimir', '', SEDE_PRINCIPAL, '', '', 'Mesa 4', '', '', '', [], 0, 0);
      const bd = buscarBaseDatos(terminal.conf);
      assert.ok(bd, 'sin base de datos del terminal');

      let filas = [];
      for (let i = 0; i < 120 && filas.length === 0; i++) {
        await esperar(250);
        filas = await leerNube(nube, `pos_cuentas_abiertas?id=eq.${id}`);
      }
      assert.equal(filas.length, 1, 'la cuenta no llegó a la nube');
      assert.equal(filas[0].numero_documento, 'Mesa 4');
      for (let i = 0; i < 40 && sqlite(bd, "SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas'") !== '0'; i++)
        await esperar(250);
      assert.equal(sqlite(bd, "SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas'"), '0');
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      nube.cerrar();
    }
  });
}
