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

// Where the browser can route past this worker: the bridge goes straight to
// the back end; an asset goes to the browser's own cache and the back end at
// once with this worker, and the first answer wins (so the copy still serves
// when the back end is stopped and the browser's cache lacks the asset).
const RUTAS = [
  { condition: { urlPattern: { pathname: '/api/*' } }, source: 'network' },
  { condition: { urlPattern: { pathname: '/assets/*' } }, source: 'race-network-and-fetch-handler' },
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
// and the copy lacks are kept now.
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
    // An asset's name carries a hash of its content: the copy is never stale.
    const guardado = !documento && url.pathname.startsWith('/assets/') && await caches.match(req, { cacheName: CACHE });
    if (guardado) return guardado;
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
