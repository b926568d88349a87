// Connects the page to the back end's loopback bridge and exposes the bound
// object as window.tarvo.App once the back end answers with its operations.
import { EVENTO_LISTO } from './puente.js';

const CLAVE_SECRETO = 'tarvo_pos_puente_secreto';
const CABECERA = 'X-Tarvo-Secreto';

export function leerSecreto(win = window) {
  const inyectado = win.__TARVO_PUENTE__?.secreto;
  if (inyectado) return inyectado;
  const hash = new URLSearchParams((win.location.hash || '').replace(/^#/, ''));
  const delHash = hash.get('secreto');
  if (delHash) {
    try {
      win.sessionStorage.setItem(CLAVE_SECRETO, delHash);
      // The secret must not stay visible in the address.
      win.history.replaceState(null, '', win.location.pathname + win.location.search);
    } catch { /* private mode: keep it only in memory */ }
    return delHash;
  }
  try { return win.sessionStorage.getItem(CLAVE_SECRETO) || ''; } catch { return ''; }
}

async function textoError(resp) {
  const t = (await resp.text()).trim();
  return t || `Error ${resp.status}`;
}

export function crearObjetoEnlazado(nombres, secreto, { fetchFn = fetch, EventSourceCtor = globalThis.EventSource } = {}) {
  const llamar = async (op, args) => {
    let resp;
    try {
      resp = await fetchFn(`/api/${op}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', [CABECERA]: secreto },
        body: JSON.stringify(args),
      });
    } catch {
      throw new Error('Fallo de conexión con el terminal');
    }
    if (!resp.ok) throw new Error(await textoError(resp));
    const cuerpo = await resp.text();
    return cuerpo === '' ? null : JSON.parse(cuerpo);
  };

  const App = {};
  for (const n of nombres) App[n] = (...args) => llamar(n, args);

  const oyentes = new Map();
  let fuente = null;
  const abrirFuente = () => {
    if (fuente || !EventSourceCtor) return;
    fuente = new EventSourceCtor(`/api/eventos?secreto=${encodeURIComponent(secreto)}`);
  };
  const eventos = {
    on(nombre, fn) {
      abrirFuente();
      if (!oyentes.has(nombre)) {
        const set = new Set();
        oyentes.set(nombre, set);
        fuente?.addEventListener(nombre, (ev) => {
          let datos = null;
          try { datos = JSON.parse(ev.data); } catch { datos = ev.data; }
          for (const f of [...set]) f(datos);
        });
      }
      oyentes.get(nombre).add(fn);
      return () => oyentes.get(nombre)?.delete(fn);
    },
  };
  return { App, eventos };
}

// Asks the back end for its operations until it answers, then installs window.tarvo.
export async function conectarPuente({ win = window, fetchFn = fetch, intentos = 50, esperaMs = 200 } = {}) {
  const secreto = leerSecreto(win);
  if (!secreto) return null;
  for (let i = 0; i < intentos; i++) {
    try {
      const resp = await fetchFn('/api/operaciones', { headers: { [CABECERA]: secreto } });
      if (resp.ok) {
        const nombres = await resp.json();
        win.tarvo = crearObjetoEnlazado(nombres, secreto, { fetchFn, EventSourceCtor: win.EventSource });
        win.dispatchEvent(new Event(EVENTO_LISTO));
        return win.tarvo;
      }
      if (resp.status === 403) return null;
    } catch { /* back end still starting */ }
    await new Promise((r) => setTimeout(r, esperaMs));
  }
  return null;
}
