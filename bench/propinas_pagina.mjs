// One more character in the tips screen's search over 5,000 tipped sales:
// from the keystroke to the next frame after the repaint, in Chromium.
// Beside it, the same keystroke on a bare DOM table of the same 5,000 rows
// filtered by hand.
// Run: node bench/propinas_pagina.mjs
import { abrirNavegador } from '../frontend/e2e/terminal.mjs';
import { servirPaginaPrueba } from '../frontend/e2e/paginas.mjs';
import { medirCuartaLetra } from './cuarta_letra.mjs';

const VUELTAS = 21;
const medir = (campo, pagina) => medirCuartaLetra(pagina, campo, VUELTAS);

const sitio = await servirPaginaPrueba('propinas');
const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
try {
  const { pagina } = nav;
  await pagina.goto(sitio.url);
  await pagina.getByText('(5000 encontradas)').waitFor({ timeout: 20000 });
  const pantalla = await medir(pagina.getByPlaceholder('Buscar ticket, cliente, cajero o mesero...'), pagina);
  await pagina.evaluate(() => window.mostrarReferencia());
  const referencia = await medir(pagina.getByLabel('Referencia'), pagina);
  console.log(`una letra más en la búsqueda de propinas sobre 5000 ventas: ${pantalla.toFixed(1)} ms (mediana de ${VUELTAS}) ` +
    `frente a ${referencia.toFixed(1)} ms en una tabla DOM sin marco: ${(pantalla / referencia).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await sitio.cerrar();
}
