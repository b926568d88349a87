import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { definicionesVersion } from './versionPrograma.js';

// One script and one style sheet with fixed names: the back end embeds them.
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
        entryFileNames: 'assets/app.js',
        chunkFileNames: 'assets/app-[name].js',
        assetFileNames: (info) => (info.names?.some((n) => n.endsWith('.css')) ? 'assets/app.css' : 'assets/[name][extname]'),
        inlineDynamicImports: true,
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
