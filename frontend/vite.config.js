import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { definicionesVersion } from './versionPrograma.js';

// One script and one style sheet for the first screen, their names hashed: the back
// end embeds them and lets the browser cache them for good. The cloud's web library
// is a chunk of its own, fetched the first time a screen makes a cloud client.
export default defineConfig({
  plugins: [react(), tailwindcss()],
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
    // test of the whole main screen takes several seconds.
    testTimeout: 15000,
  },
});
