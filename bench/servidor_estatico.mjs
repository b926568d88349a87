// A plain static server for the page benchmarks, run as a worker thread
// (bench/pagina_chromium.mjs): the built files as they are on disk, their
// brotli form when the browser takes it, with the terminal's cache rules.
// With `respuestas`, also the back end's answers to the first screen's
// calls, recorded beforehand and served as fixed files, so that the same
// page paints the same lock screen with a back end that costs nothing.
// Posts its origin once it listens.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { parentPort, workerData } from 'node:worker_threads';

const { dist, comprimidos, respuestas } = workerData;
const TIPOS = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

const archivos = new Map();
const recorrer = (carpeta) => {
  for (const e of readdirSync(carpeta, { withFileTypes: true })) {
    const ruta = path.join(carpeta, e.name);
    if (e.isDirectory()) { recorrer(ruta); continue; }
    const rel = '/' + path.relative(dist, ruta);
    const br = path.join(comprimidos, rel + '.br');
    archivos.set(rel, { datos: readFileSync(ruta), br: existsSync(br) ? readFileSync(br) : null, tipo: TIPOS[path.extname(ruta)] });
  }
};
recorrer(dist);

// A recorded answer by path and body; the event stream is held open, empty.
function responderGrabado(ruta, pet, resp) {
  if (ruta === '/api/eventos') {
    resp.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
    resp.write(':\n\n');
    return;
  }
  const trozos = [];
  pet.on('data', (d) => trozos.push(d));
  pet.on('end', () => {
    const cuerpo = Buffer.concat(trozos).toString();
    const r = respuestas.get(`${ruta} ${cuerpo}`) ?? respuestas.get(ruta);
    if (!r) { resp.writeHead(404).end(); return; }
    resp.writeHead(r.estado, { 'Content-Type': r.tipo, 'Cache-Control': 'no-store' });
    resp.end(Buffer.from(r.cuerpo));
  });
}

const servidor = http.createServer((pet, resp) => {
  const ruta = pet.url === '/' ? '/index.html' : pet.url.split('?')[0];
  if (respuestas && ruta.startsWith('/api/')) {
    responderGrabado(ruta, pet, resp);
    return;
  }
  const a = archivos.get(ruta);
  if (!a) { resp.writeHead(404).end(); return; }
  const br = a.br && (pet.headers['accept-encoding'] || '').includes('br');
  resp.writeHead(200, {
    'Content-Type': a.tipo || 'application/octet-stream',
    'Cache-Control': ruta.startsWith('/assets/') ? 'public, max-age=31536000, immutable' : 'no-store',
    ...(br ? { 'Content-Encoding': 'br' } : {}),
  });
  resp.end(br ? a.br : a.datos);
});
servidor.listen(0, '127.0.0.1', () => parentPort.postMessage(`http://127.0.0.1:${servidor.address().port}`));
