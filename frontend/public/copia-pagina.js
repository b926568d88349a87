// The page's own files, always asked of the back end first; the last copy
// answers only when the back end does not. The bridge (/api/) never passes
// through here.
const CACHE = 'tarvo-pagina';
const DOCUMENTO = '/';

// The page that registers this is already loaded: keep its copy at once.
async function guardarPagina() {
  const resp = await fetch(DOCUMENTO);
  if (!resp.ok) return;
  const html = await resp.clone().text();
  await guardarDocumento(resp);
  const cache = await caches.open(CACHE);
  const archivos = [...new Set(html.match(/\/assets\/[^"'\s>]+/g) ?? [])];
  await Promise.all(archivos.map((a) => cache.add(a).catch(() => {})));
}

self.addEventListener('install', (e) => {
  self.skipWaiting();
  e.waitUntil(guardarPagina().catch(() => {}));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));

// Assets the new document no longer names are dropped with it.
async function guardarDocumento(resp) {
  const cache = await caches.open(CACHE);
  const html = await resp.clone().text();
  await cache.put(DOCUMENTO, resp);
  for (const k of await cache.keys()) {
    const ruta = new URL(k.url).pathname;
    if (ruta !== DOCUMENTO && !html.includes(ruta)) await cache.delete(k);
  }
}

async function guardarArchivo(req, resp) {
  const cache = await caches.open(CACHE);
  await cache.put(req, resp);
}

self.addEventListener('fetch', (e) => {
  const req = e.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin || url.pathname.startsWith('/api/')) return;
  const documento = req.mode === 'navigate';
  e.respondWith((async () => {
    try {
      const resp = await fetch(req);
      if (resp.ok) e.waitUntil(documento ? guardarDocumento(resp.clone()) : guardarArchivo(req, resp.clone()));
      return resp;
    } catch (err) {
      const copia = await caches.match(documento ? DOCUMENTO : req, { cacheName: CACHE });
      if (copia) return copia;
      throw err;
    }
  })());
});
