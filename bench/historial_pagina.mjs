// One more character in the history table's user filter over 1,000 sales:
// from the keystroke to the next frame after the repaint, in Chromium.
// Beside it, the same keystroke on a bare DOM table of the same rows
// filtered by hand, the floor any screen stands on.
// Run: node bench/historial_pagina.mjs
import { abrirNavegador } from '../frontend/e2e/terminal.mjs';
import { servirPaginaPrueba } from '../frontend/e2e/paginas.mjs';
import { medirCuartaLetra } from './cuarta_letra.mjs';

const VUELTAS = 21;
const medir = (pagina, etiqueta) => medirCuartaLetra(pagina, pagina.getByLabel(etiqueta), VUELTAS);

const sitio = await servirPaginaPrueba('historial');
const nav = await abrirNavegador({ ancho: 1366, alto: 900 });
try {
  const { pagina } = nav;
  await pagina.goto(sitio.url);
  await pagina.getByText('Recuento de documentos: 923').waitFor({ timeout: 20000 });
  const pantalla = await medir(pagina, 'Filtro de usuario');
  await pagina.evaluate(() => window.mostrarReferencia());
  const referencia = await medir(pagina, 'Referencia');
  console.log(`una letra más en el filtro sobre 1000 filas: ${pantalla.toFixed(1)} ms (mediana de ${VUELTAS}) ` +
    `frente a ${referencia.toFixed(1)} ms en una tabla DOM sin marco: ${(pantalla / referencia).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await sitio.cerrar();
}
