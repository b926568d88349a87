// The page's document, always asked of the back end first; the last copy
// answers only when the back end does not. The hashed assets come from the
// copy (from the back end when it lacks them) where the browser does not
// route them past it. The bridge (/api/) never passes through here.
const CACHE = 'tarvo-pagina';
const DOCUMENTO = '/';

// The page that registers this is already loaded: keep its copy at once.
async function guardarPagina() {
  const resp = await fetch(DOCUMENTO);
  if (resp.ok) await guardarDocumento(resp);
}

// Where the browser can route so, the bridge goes straight to the back end,
// and the document and the assets race the network (the back end, the
// browser's cache) against this worker: the first answer wins, so a load
// waits neither for the worker to start nor for the copy, the copy still
// answers when the network fails, and the scripts keep the compiled code the
// browser's cache holds for them. The worker answers the document from the
// back end too while it is up, so the race never serves an older one.
const RUTAS = [
  { condition: { urlPattern: { pathname: '/api/*' } }, source: 'network' },
  { condition: { requestMode: 'navigate' }, source: 'race-network-and-fetch-handler' },
  { condition: { urlPattern: { pathname: '/assets/*' } }, source: 'race-network-and-fetch-handler' },
];

self.addEventListener('install', (e) => {
  self.skipWaiting();
  // One at a time: a route this browser refuses leaves the others in place.
  if (e.addRoutes) for (const ruta of RUTAS) e.waitUntil(e.addRoutes(ruta).catch(() => {}));
  e.waitUntil(guardarPagina().catch(() => {}));
});
// The document is asked of the back end while this worker starts.
self.addEventListener('activate', (e) => e.waitUntil(Promise.all([
  self.clients.claim(),
  self.registration.navigationPreload?.enable().catch(() => {}),
])));

// The document this worker last kept whole, with every asset it names. The
// same one again (nearly every load) leaves the copy alone: writing it while
// the page loads holds up the page's own reads of the copy.
let guardado = null;

// Assets the new document no longer names are dropped with it; those it names
// and the copy lacks are kept now.
async function guardarDocumento(resp) {
  const html = await resp.clone().text();
  if (html === guardado) return;
  const cache = await caches.open(CACHE);
  await cache.put(DOCUMENTO, resp);
  for (const k of await cache.keys()) {
    const ruta = new URL(k.url).pathname;
    if (ruta !== DOCUMENTO && !html.includes(ruta)) await cache.delete(k);
  }
  const nombrados = [...new Set(html.match(/\/assets\/[^"'\s>]+/g) ?? [])];
  const guardados = await Promise.all(nombrados.map(async (a) => {
    if (await cache.match(a)) return true;
    return cache.add(a).then(() => true, () => false);
  }));
  if (guardados.every(Boolean)) guardado = html;
}

async function guardarArchivo(req, resp) {
  const cache = await caches.open(CACHE);
  await cache.put(req, resp);
}

async function documento(e) {
  try {
    const resp = (await e.preloadResponse) || await fetch(e.request);
    if (resp.ok) e.waitUntil(guardarDocumento(resp.clone()));
    return resp;
  } catch (err) {
    const copia = await caches.match(DOCUMENTO, { cacheName: CACHE });
    if (!copia) throw err;
    return copia;
  }
}

// An asset's name carries a hash of its content: the copy is never stale, and
// answering from it (kept there once, not again at every load) lets the
// browser reuse the script's compiled code.
async function archivo(e) {
  const req = e.request;
  const copia = await caches.match(req, { cacheName: CACHE });
  if (copia) return copia;
  const resp = await fetch(req);
  if (resp.ok) e.waitUntil(guardarArchivo(req, resp.clone()));
  return resp;
}

self.addEventListener('fetch', (e) => {
  const req = e.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin || url.pathname.startsWith('/api/')) return;
  if (req.mode === 'navigate') e.respondWith(documento(e));
  else if (url.pathname.startsWith('/assets/')) e.respondWith(archivo(e));
});
