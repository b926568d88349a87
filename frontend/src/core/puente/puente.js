// The page's one way to the back end. Every call goes through `llamar`,
// which looks the operation up on the bound object at the moment of the call;
// nothing else in the page touches that object.

// Fired on the window once the bound object is in place.
export const EVENTO_LISTO = 'tarvo_puente_listo';
// Fired on the window when the back end stops or starts answering
// (detail: {conectado}).
export const EVENTO_CONEXION = 'tarvo_puente_conexion';
// What a call that cannot reach the back end rejects with.
export const TEXTO_SIN_CONEXION = 'Fallo de conexión con el terminal';

// What every call answers once the back end refuses this page's secret: a
// terminal started afresh, whose new address the page must open.
export const TEXTO_SECRETO_RECHAZADO = 'El terminal se reinició: abre la dirección nueva';

const CLAVE_CAIDA = '__tarvoSinConexion';
const CLAVE_RECHAZO = '__tarvoSecretoRechazado';

// Whether the back end is known not to answer right now.
export function sinConexion(win = globalThis.window) {
  return win?.[CLAVE_CAIDA] === true;
}

// Whether the back end answers but refuses the page's secret.
export function secretoRechazado(win = globalThis.window) {
  return win?.[CLAVE_RECHAZO] === true;
}

export function marcarConexion(win, conectado) {
  if (conectado) win[CLAVE_RECHAZO] = false;
  if (sinConexion(win) === !conectado) return;
  win[CLAVE_CAIDA] = !conectado;
  win.dispatchEvent?.(new CustomEvent(EVENTO_CONEXION, { detail: { conectado } }));
}

export function marcarRechazo(win) {
  if (secretoRechazado(win)) return;
  win[CLAVE_RECHAZO] = true;
  win[CLAVE_CAIDA] = true;
  win.dispatchEvent?.(new CustomEvent(EVENTO_CONEXION, { detail: { conectado: false, rechazado: true } }));
}

// Told the name of every operation that answered, so that what depends on its
// effect (the shared settings) can follow.
const oyentesHechas = new Set();

export function trasOperacion(fn) {
  oyentesHechas.add(fn);
  return () => oyentesHechas.delete(fn);
}

function avisarHecha(op) {
  for (const fn of [...oyentesHechas]) {
    try { fn(op); } catch (e) { console.error('Error tras la operación', op, e); }
  }
}

// The bridge as seen from one window (the page's own, or a test's stand-in).
export function puenteDe(win) {
  const enlazado = () => win?.tarvo?.App ?? null;
  const conectado = () => enlazado() != null;
  const ofrece = (op) => typeof enlazado()?.[op] === 'function';

  const llamar = (op, ...args) => {
    // Known to be gone: the call would only fail the same way, later.
    if (secretoRechazado(win)) return Promise.reject(new Error(TEXTO_SECRETO_RECHAZADO));
    if (sinConexion(win)) return Promise.reject(new Error(TEXTO_SIN_CONEXION));
    const app = enlazado();
    if (typeof app?.[op] !== 'function') return Promise.reject(new Error(`${op} no disponible`));
    let respuesta;
    try {
      respuesta = Promise.resolve(app[op](...args));
    } catch (e) {
      return Promise.reject(e);
    }
    return respuesta.then((r) => { avisarHecha(op); return r; });
  };

  // Each operation the back end offers now, as a function that calls it.
  const operaciones = () => {
    const app = enlazado();
    const r = {};
    for (const op of Object.keys(app ?? {})) if (ofrece(op)) r[op] = (...args) => llamar(op, ...args);
    return r;
  };

  // An early read's answer already in hand ({valor}), taken without waiting
  // so the first screen paints with it; null when there is none. Reads only:
  // nothing follows it (trasOperacion), and it may run while React renders.
  const yaLeida = (op, ...args) => {
    if (secretoRechazado(win) || sinConexion(win)) return null;
    return win?.tarvo?.yaLeida?.(op, args) ?? null;
  };

  // Follows one back-end event; null while the back end is not connected.
  const escuchar = (nombre, fn) => win?.tarvo?.eventos?.on(nombre, fn) ?? null;

  return { conectado, ofrece, llamar, yaLeida, operaciones, escuchar, sinConexion: () => sinConexion(win), win };
}

const propio = puenteDe(globalThis.window);
export const { conectado, ofrece, llamar, operaciones, escuchar } = propio;
