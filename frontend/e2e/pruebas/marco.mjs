// The frame in the real executable: header, side menu, every theme switched
// from the header list, and the idle detector reaching the back end.
import assert from 'node:assert/strict';
import path from 'node:path';
import { ARTEFACTOS, abrirNavegador, iniciarTerminal } from '../terminal.mjs';
import { entrarAlMarco } from './sesion.mjs';
import { quieta } from '../quieta.mjs';

const TEMAS = [
  ['Obsidian (Oscuro)', 'oscuro', 'theme-dark'],
  ['Luz Tarvo (Claro)', 'claro', 'theme-claro'],
  ['Cyber Noche', 'noche', 'theme-cyber'],
  ['Alto Contraste', 'alto_contraste', 'theme-high-contrast'],
  ['Atenuado (Slate)', 'atenuado', 'theme-dimmed'],
  ['Gris Neutro', 'gris', 'theme-gray'],
];
const CAPTURAS = new Set(['claro', 'noche']);

export default function ({ prueba }) {
  prueba('el marco cambia entre los seis temas y los recuerda al recargar', async () => {
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      // The frame shows once a cashier signs in.
      await entrarAlMarco(pagina, terminal);
      assert.equal(await pagina.getByRole('navigation', { name: 'Vistas' }).getByRole('button').allTextContents()
        .then((t) => t.join('|')), 'Catálogo|Mesas');

      for (const [nombre, id, clase] of TEMAS) {
        await pagina.getByTitle(/^Tema visual:/).click();
        await pagina.getByRole('menu', { name: 'Esquema de Colores' }).getByRole('menuitemradio', { name: nombre }).click();
        await pagina.getByTitle(`Tema visual: ${id}`).waitFor();
        const raiz = await pagina.evaluate(() => ({
          tema: document.documentElement.dataset.theme,
          clases: [...document.documentElement.classList],
          guardado: localStorage.getItem('tarvo_pos_theme'),
          fondo: getComputedStyle(document.body).backgroundColor,
        }));
        assert.equal(raiz.tema, id);
        assert.ok(raiz.clases.includes(clase), `${id}: ${raiz.clases}`);
        assert.equal(raiz.guardado, id);
        if (CAPTURAS.has(id)) {
          await quieta(pagina);
          await pagina.screenshot({ path: path.join(ARTEFACTOS, `e2e-marco-${id}.png`) });
        }
      }

      // The side menu over the last theme, then a reload keeps it.
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Claro' }).click();
      // A reload shows the lock screen again: sign in once more.
      await entrarAlMarco(pagina, terminal);
      await pagina.getByTitle('Tema visual: claro').waitFor({ timeout: 10000 });
      await pagina.getByRole('button', { name: 'Menú Principal' }).click();
      await pagina.screenshot({ path: path.join(ARTEFACTOS, 'e2e-marco-menu-claro.png') });
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });

  prueba('el marco lleva el reposo al terminal, que lo registra', async () => {
    const terminal = await iniciarTerminal();
    const nav = await abrirNavegador();
    try {
      const { pagina } = nav;
      await pagina.goto(terminal.url);
      await pagina.waitForFunction(() => window.tarvo?.App?.SetModoReposo, null, { timeout: 10000 });
      await pagina.evaluate(async () => {
        await window.tarvo.App.SetModoReposo(true);
        await window.tarvo.App.SetModoReposo(false);
      });
      const log = terminal.errores();
      assert.match(log, /\[PowerSaver\] Entrando en Modo Reposo Inteligente/);
      assert.match(log, /\[PowerSaver\] Despertando de Modo Reposo Inteligente/);
    } finally {
      await nav.cerrar();
      await terminal.cerrar();
    }
  });
}
