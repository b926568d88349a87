// The back-office screens with the cloud out of reach (it takes connections
// and never answers): each paints from the till's own data and says so, the
// tips of every till show this till's meanwhile, and once the cloud answers
// again the notice goes and the branch's tips fill in.
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal } from '../terminal.mjs';
import { iniciarNube } from '../nube.mjs';
import { configurarSedePrincipal } from '../asistente_nube.mjs';
import { omitir } from '../omitir.mjs';

const SIN_NUBE = /Sin conexión con la nube/;

// Each screen from the side menu: its entry, its section and what shows it
// painted with the till's own data.
const PANTALLAS = [
  ['Propinas', (p) => p.getByText('Total Propinas')],
  ['Finalizar Día', (p) => p.getByRole('list', { name: 'Métodos de pago' }).getByText('Crédito:')],
  ['Cuentas por Cobrar', (p) => p.getByRole('region', { name: 'Facturas del cliente' }).getByRole('button', { name: 'Cobrar' })],
  ['Historial de Ventas', (p) => p.getByText(/Recuento de documentos/)],
];

export default function ({ prueba }) {
  prueba('sin nube cada pantalla de la oficina se pinta con lo de esta caja, lo dice, y al volver la nube se completa', async () => {
    const nube = await iniciarNube({ claves: ['DEMO_PIN_CAJERO'] });
    if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); return; }
    const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
    const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
    try {
      const { pagina } = nav;
      await configurarSedePrincipal(pagina, terminal, nube);
      await pagina.evaluate(() => {
        for (const v of ['catalogo', 'propinas', 'cierres', 'deudas', 'historial']) localStorage.setItem(`tarvo_pos_tour_seen_${v}`, 'true');
      });
      await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
      await pagina.getByPlaceholder('****').fill(nube.DEMO_PIN_CAJERO);
      await pagina.getByPlaceholder('****').press('Enter');
      const menu = pagina.getByRole('button', { name: 'Menú Principal' });
      await menu.waitFor({ timeout: 15000 });
      const lateral = pagina.getByRole('navigation', { name: 'Menú Principal' });
      const abrir = async (entrada) => {
        await menu.click();
        await lateral.getByRole('button', { name: entrada }).click();
      };

      nube.pausar();
      for (const [entrada, pintada] of PANTALLAS) {
        await abrir(entrada);
        await pintada(pagina).first().waitFor({ timeout: 15000 });
        await pagina.getByRole('status').filter({ hasText: SIN_NUBE }).waitFor({ timeout: 15000 });
        await pagina.screenshot({ path: path.join(ARTEFACTOS, `e2e-sin-nube-${entrada.replace(/ /g, '-').toLowerCase()}.png`) });
      }

      // Every till's tips: this till's meanwhile, under the notice.
      await abrir('Propinas');
      await pagina.getByRole('button', { name: 'Todas las cajas' }).click();
      await pagina.getByRole('status').filter({ hasText: 'se muestran las propinas de esta caja' }).waitFor({ timeout: 15000 });
      await pagina.getByText('Total Propinas').waitFor();

      // The cloud answers again: the notice goes and the other tills' tips come.
      nube.seguir();
      await pagina.getByRole('status').filter({ hasText: SIN_NUBE }).waitFor({ state: 'detached', timeout: 30000 });
      await pagina.getByRole('table').getByText('Caja 2').first().waitFor({ timeout: 30000 });
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-sin-nube-propinas-vuelve.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
      nube.cerrar();
    }
  });
}
