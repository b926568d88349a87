// Connects the page to the back end's loopback bridge and exposes the bound
// object as window.tarvo.App once the back end answers with its operations.
// While the back end does not answer, the page is told so and the bridge
// keeps asking; a back end that comes back under the same secret is taken up
// again, one started afresh (a new secret, handed to the window's page at
// load) is reached by reloading the page. In a browser tab the page says so,
// and pasting the new address (only its `#secreto=` changes) reloads it.
import { EVENTO_LISTO, TEXTO_SIN_CONEXION, marcarConexion, marcarRechazo, sinConexion } from './puente.js';
import { registrarCopiaPagina } from './copiaPagina.js';
import { conAdelanto } from './adelantoDocumento.js';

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

const pedir = (fetchFn, secreto, op, cuerpo) => fetchFn(`/api/${op}`, {
  method: 'POST',
  headers: { 'Content-Type': 'application/json', [CABECERA]: secreto },
  body: cuerpo,
});

// The first screen's reads, sent beside the operation list instead of after
// it. An answer serves the first identical call only, and only while no other
// call has gone out (any other might have changed what it read); a read that
// failed is simply asked again.
// The body is read as it arrives, so that a screen drawn after it can take
// it at once (tomarLeida) and paint with it in its first frame.
export function adelantarLecturas(lecturas, fetchFn, secreto) {
  const enCurso = new Map();
  for (const [op, args = []] of lecturas) {
    const a = { cuerpo: JSON.stringify(args), texto: undefined };
    a.resp = pedir(fetchFn, secreto, op, a.cuerpo).then((r) => (r.ok ? r.text() : null)).then(
      (texto) => {
        if (texto == null) return null;
        a.texto = texto;
        return { ok: true, status: 200, text: async () => texto };
      },
      () => null,
    );
    enCurso.set(op, a);
  }
  const todas = [...enCurso.entries()];
  return {
    // Settles once every read named (every read when none is) has answered or failed.
    contestadas: (ops = null) => Promise.all(todas.filter(([op]) => !ops || ops.includes(op)).map(([, a]) => a.resp)),
    tomar(op, cuerpo) {
      const a = enCurso.get(op);
      if (!a || a.cuerpo !== cuerpo) {
        enCurso.clear();
        return null;
      }
      enCurso.delete(op);
      return a.resp;
    },
    // {valor} when the identical read has already answered; nothing is sent,
    // so a read still under way stays for the call that will come.
    tomarLeida(op, cuerpo) {
      const a = enCurso.get(op);
      if (!a || a.cuerpo !== cuerpo || a.texto === undefined) return null;
      let valor;
      try {
        valor = a.texto === '' ? null : JSON.parse(a.texto);
      } catch {
        return null;
      }
      enCurso.delete(op);
      return { valor };
    },
  };
}

// `alCaer`: told when a call or the event stream cannot reach the back end.
// `adelantadas`: the reads started before the list came (adelantarLecturas).
export function crearObjetoEnlazado(nombres, secreto, {
  fetchFn = fetch, EventSourceCtor = globalThis.EventSource, alCaer = () => {}, adelantadas = null,
} = {}) {
  const llamar = async (op, args) => {
    const enviado = JSON.stringify(args);
    // Sent at once when no early read serves it: a screen's reads leave while
    // it is still being drawn, not after.
    const adelantada = adelantadas?.tomar(op, enviado);
    let resp = adelantada ? await adelantada : null;
    try {
      resp ??= await pedir(fetchFn, secreto, op, enviado);
    } catch {
      alCaer();
      throw new Error(TEXTO_SIN_CONEXION);
    }
    if (!resp.ok) throw new Error(await textoError(resp));
    const cuerpo = await resp.text();
    return cuerpo === '' ? null : JSON.parse(cuerpo);
  };

  const App = {};
  const fijarOperaciones = (lista) => {
    for (const n of Object.keys(App)) if (!lista.includes(n)) delete App[n];
    for (const n of lista) App[n] ??= (...args) => llamar(n, args);
  };
  fijarOperaciones(nombres);

  // Followers stay through a dropped stream; a new stream gets them all.
  const oyentes = new Map();
  let fuente = null;
  const repartir = (nombre) => (ev) => {
    let datos = null;
    try { datos = JSON.parse(ev.data); } catch { datos = ev.data; }
    for (const f of [...(oyentes.get(nombre) ?? [])]) f(datos);
  };
  const abrirFlujo = () => {
    if (fuente || !EventSourceCtor) return;
    fuente = new EventSourceCtor(`/api/eventos?secreto=${encodeURIComponent(secreto)}`);
    fuente.addEventListener('error', () => alCaer());
    for (const nombre of oyentes.keys()) fuente.addEventListener(nombre, repartir(nombre));
  };
  const cerrarFlujo = () => {
    fuente?.close?.();
    fuente = null;
  };
  const eventos = {
    on(nombre, fn) {
      if (!oyentes.has(nombre)) {
        oyentes.set(nombre, new Set());
        fuente?.addEventListener(nombre, repartir(nombre));
      }
      oyentes.get(nombre).add(fn);
      return () => oyentes.get(nombre)?.delete(fn);
    },
  };
  const enlazado = { App, eventos };
  Object.defineProperty(enlazado, 'yaLeida', {
    value: (op, args = []) => adelantadas?.tomarLeida(op, JSON.stringify(args)) ?? null,
  });
  return { enlazado, fijarOperaciones, abrirFlujo, cerrarFlujo };
}

// A tab given another `#secreto=` (the address pasted over the old one
// changes only the fragment, which reloads nothing): keep the new secret
// and start the page again with it.
function seguirDireccion(win, secreto) {
  if (win.__TARVO_PUENTE__) return;
  win.addEventListener?.('hashchange', () => {
    const hash = new URLSearchParams((win.location.hash || '').replace(/^#/, ''));
    if (!hash.get('secreto')) return;
    if (leerSecreto(win) !== secreto) win.location.reload();
  });
}

const esperar = (ms) => new Promise((r) => { setTimeout(r, ms); });

async function pedirOperaciones(fetchFn, secreto) {
  try {
    const resp = await fetchFn('/api/operaciones', { headers: { [CABECERA]: secreto } });
    if (resp.ok) return { nombres: await resp.json() };
    return { rechazado: resp.status === 403 };
  } catch {
    return {};
  }
}

// Asks the back end for its operations until it answers, then installs
// window.tarvo and watches the connection. Resolves null when the back end
// refuses the secret (or after `intentos` tries). `adelantar`: reads
// ([operation, arguments]) sent at once beside the first ask.
// `alPrimeraRespuesta`: called once, when the first ask has answered (with
// window.tarvo installed and the early reads answered too: those named in
// `primerCuadro`, when given) or failed, or at once without a secret.
export async function conectarPuente({
  win = window, fetchFn = fetch, intentos = Infinity, esperaMs = 200, pausaReintentoMs = 1000, adelantar = [],
  alPrimeraRespuesta = () => {}, primerCuadro = null,
} = {}) {
  const secreto = leerSecreto(win);
  // The first ask and reads may be under way already, sent by the document.
  const primera = conAdelanto(win, secreto, fetchFn);
  seguirDireccion(win, secreto);
  if (!secreto) {
    alPrimeraRespuesta();
    return null;
  }
  registrarCopiaPagina(win);
  let adelantadas = adelantar.length ? adelantarLecturas(adelantar, primera, secreto) : null;
  for (let i = 0; i < intentos; i++) {
    const r = await pedirOperaciones(i === 0 ? primera : fetchFn, secreto);
    if (i === 0) Promise.resolve(r.nombres ? adelantadas?.contestadas(primerCuadro) : null).then(() => alPrimeraRespuesta());
    if (r.nombres) {
      const enlace = crearObjetoEnlazado(r.nombres, secreto, {
        fetchFn, EventSourceCtor: win.EventSource, alCaer: () => vigilar.caer(), adelantadas,
      });
      const vigilar = vigilancia({ win, fetchFn, secreto, enlace, pausaMs: pausaReintentoMs });
      win.tarvo = enlace.enlazado;
      enlace.abrirFlujo();
      marcarConexion(win, true);
      win.dispatchEvent(new Event(EVENTO_LISTO));
      return win.tarvo;
    }
    if (r.rechazado) {
      // Refused after it was gone: a new back end, whose secret the window
      // hands to a fresh page. Refused at once: a wrong address, no loop.
      if (i > 0 && win.__TARVO_PUENTE__) win.location.reload();
      else marcarRechazo(win);
      return null;
    }
    // Sent while the back end did not answer: they failed, or are stale.
    adelantadas = null;
    // A page shown from its kept copy while the back end is stopped.
    if (i > 0) marcarConexion(win, false);
    await esperar(i < 25 ? esperaMs : pausaReintentoMs);
  }
  return null;
}

// After a drop: ask every `pausaMs` until the back end answers. A reload key
// asks at once instead of leaving for the browser's error page.
function vigilancia({ win, fetchFn, secreto, enlace, pausaMs }) {
  let buscando = false;
  let ahora = null;
  const pausa = () => new Promise((r) => {
    const t = setTimeout(r, pausaMs);
    ahora = () => { clearTimeout(t); r(); };
  });
  const buscar = async () => {
    for (;;) {
      await pausa();
      const r = await pedirOperaciones(fetchFn, secreto);
      if (r.nombres) {
        enlace.fijarOperaciones(r.nombres);
        enlace.abrirFlujo();
        buscando = false;
        marcarConexion(win, true);
        return;
      }
      if (r.rechazado) {
        // A new back end: the window hands its secret to a fresh page.
        if (win.__TARVO_PUENTE__) win.location.reload();
        else marcarRechazo(win);
        return;
      }
    }
  };
  win.addEventListener?.('keydown', (e) => {
    const recarga = e.key === 'F5' || ((e.ctrlKey || e.metaKey) && (e.key === 'r' || e.key === 'R'));
    if (!recarga || !sinConexion(win)) return;
    e.preventDefault();
    ahora?.();
  }, true);
  return {
    caer() {
      if (buscando) return;
      buscando = true;
      enlace.cerrarFlujo();
      marcarConexion(win, false);
      buscar();
    },
  };
}
