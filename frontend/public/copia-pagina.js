// The page's document, always asked of the back end first; the last copy
// answers only when the back end does not. The bridge (/api/) never passes
// through here.
const CACHE = 'tarvo-pagina';
const DOCUMENTO = '/';

// The page that registers this is already loaded: keep its copy at once.
async function guardarPagina() {
  const resp = await fetch(DOCUMENTO);
  if (resp.ok) await guardarDocumento(resp);
}

// Where the browser can route without waking this worker: the bridge goes
// straight to the back end, and an asset (its name carries a hash of its
// content, so the copy is never stale) comes from the copy, or from the back
// end when the copy lacks it.
const RUTAS = [
  { condition: { urlPattern: { pathname: '/api/*' } }, source: 'network' },
  { condition: { urlPattern: { pathname: '/assets/*' } }, source: { cacheName: CACHE } },
];

self.addEventListener('install', (e) => {
  self.skipWaiting();
  if (e.addRoutes) e.waitUntil(e.addRoutes(RUTAS).catch(() => {}));
  e.waitUntil(guardarPagina().catch(() => {}));
});
// The document is asked of the back end while this worker starts.
self.addEventListener('activate', (e) => e.waitUntil(Promise.all([
  self.clients.claim(),
  self.registration.navigationPreload?.enable().catch(() => {}),
])));

// Assets the new document no longer names are dropped with it; those it names
// and the copy lacks are kept now (routed assets never reach this worker).
async function guardarDocumento(resp) {
  const cache = await caches.open(CACHE);
  const html = await resp.clone().text();
  await cache.put(DOCUMENTO, resp);
  for (const k of await cache.keys()) {
    const ruta = new URL(k.url).pathname;
    if (ruta !== DOCUMENTO && !html.includes(ruta)) await cache.delete(k);
  }
  const nombrados = [...new Set(html.match(/\/assets\/[^"'\s>]+/g) ?? [])];
  await Promise.all(nombrados.map(async (a) => { if (!(await cache.match(a))) await cache.add(a).catch(() => {}); }));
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
      const resp = (documento && await e.preloadResponse) || await fetch(req);
      if (resp.ok) e.waitUntil(documento ? guardarDocumento(resp.clone()) : guardarArchivo(req, resp.clone()));
      return resp;
    } catch (err) {
      const copia = await caches.match(documento ? DOCUMENTO : req, { cacheName: CACHE });
      if (copia) return copia;
      throw err;
    }
  })());
});
