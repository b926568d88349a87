// Builds a small test page of e2e/paginas/<nombre>/ with Vite and serves it on loopback.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { build, preview } from 'vite';
import { definicionesVersion } from '../versionPrograma.js';

export async function servirPaginaPrueba(nombre) {
  const salida = mkdtempSync(path.join(tmpdir(), `tarvo-${nombre}-`));
  const config = {
    root: path.join(import.meta.dirname, 'paginas', nombre),
    configFile: false,
    logLevel: 'error',
    plugins: [react(), tailwindcss()],
    define: definicionesVersion(),
    build: { outDir: salida, emptyOutDir: true },
    preview: { host: '127.0.0.1', port: 0, strictPort: false },
  };
  await build(config);
  const servidor = await preview(config);
  const { port } = servidor.httpServer.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    cerrar: async () => {
      await servidor.close();
      rmSync(salida, { recursive: true, force: true });
    },
  };
}
