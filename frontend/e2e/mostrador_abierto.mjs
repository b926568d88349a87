// The sale counter reached on a seeded database: the page opened, the SQL
// run on its database, the catalogue's tour marked as seen (its invitation
// would stand over the cart) and a cashier signed in. Gives the database.
import { abrirConBase, sqlite } from './terminal.mjs';
import { entrarAlMarco } from './pruebas/sesion.mjs';

export async function abrirMostrador(pagina, terminal, siembra) {
  const bd = await abrirConBase(pagina, terminal);
  sqlite(bd, siembra);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
  await entrarAlMarco(pagina, terminal);
  return bd;
}
