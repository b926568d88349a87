import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { definicionesVersion } from './versionPrograma.js';
import { adelantarDesdeDocumento } from './src/core/puente/adelantoDocumento.js';
import { LECTURAS_INICIALES } from './src/core/sesion/lecturasIniciales.js';

// A small entry, the page's own chunk and one style sheet for the first screen, and
// the main screen's chunk after it, their names hashed: the back end embeds them and
// lets the browser cache them for good.
// The cloud's web library is a chunk of its own, fetched the first time a screen
// makes a cloud client.
const PAGINA = '/src/app/pintarPagina.jsx';

const PRINCIPAL = '/src/app/PantallaPrincipal.jsx';

// The entry loads the page's chunk only after it has sent the first reads; the
// document names the chunk too, so that both download at once. The chunks the
// first screen does not load (the main screen's, the cloud library's) are
// named in a tag that loads nothing: the page's offline copy keeps every file
// its document names.
function precargarPagina() {
  return {
    name: 'precargar-pagina',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, { bundle }) {
        const trozos = Object.values(bundle ?? {});
        const de = (modulo) => trozos.find((c) => c.type === 'chunk' && c.facadeModuleId?.endsWith(modulo));
        const pagina = de(PAGINA);
        if (!pagina) throw new Error(`sin el trozo de ${PAGINA}`);
        if (!de(PRINCIPAL)) throw new Error(`sin el trozo de ${PRINCIPAL}`);
        const tardios = trozos
          .map((c) => `/${c.fileName}`)
          .filter((ruta) => ruta !== `/${pagina.fileName}` && ruta.startsWith('/assets/') && !html.includes(ruta));
        // The bridge's first asks leave with the document, before the scripts
        // are in; ahead of the style sheet, which an inline script would wait for.
        const CHARSET = '<meta charset="UTF-8" />';
        if (!html.includes(CHARSET)) throw new Error('sin la codificación en el documento');
        const adelanto = `<script>(${adelantarDesdeDocumento})(window, ${JSON.stringify(LECTURAS_INICIALES)});</script>`;
        return {
          html: html.replace(CHARSET, `${CHARSET}\n    ${adelanto}`),
          tags: [
            { tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${pagina.fileName}` }, injectTo: 'head' },
            { tag: 'meta', attrs: { name: 'trozos-pagina', content: tardios.join(' ') }, injectTo: 'head' },
          ],
        };
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), precargarPagina()],
  define: definicionesVersion(),
  base: '/',
  build: {
    outDir: process.env.TARVO_PAGINA_DIR || 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 100000,
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/app-[hash].js',
        chunkFileNames: 'assets/app-[name]-[hash].js',
        assetFileNames: (info) => (info.names?.some((n) => n.endsWith('.css')) ? 'assets/app-[hash].css' : 'assets/[name]-[hash][extname]'),
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{js,jsx}'],
    setupFiles: ['src/pruebas/preparar.js'],
    // A bound against a hung test, not a speed limit: on a loaded machine a
    // test of the whole main screen takes several seconds, and at times
    // twenty times what it takes on a quiet one.
    testTimeout: 60000,
  },
});
