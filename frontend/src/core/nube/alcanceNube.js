// Whether this page reaches the cloud: one small request to the cloud's
// address that answers (whatever its status) within a second, or not. The
// back-office screens share the last finding, so opening one after another
// asks once; while the cloud is out of reach it is asked again every few
// seconds, and the screens hear when it is back. That it answered stands
// only a second: a cloud stopped since is told within a second of opening
// the next screen.
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { useAjustesSiHay } from '../ajustes/ProveedorAjustes.jsx';

export const ALCANCE = { sinNube: 'sin_nube', comprobando: 'comprobando', alAlcance: 'al_alcance', fuera: 'fuera' };
export const PLAZO_MS = 1000;
// A finding this recent is not asked again; one of a cloud that answered,
// only within VIGENCIA_AL_ALCANCE_MS.
export const VIGENCIA_MS = 5000;
export const VIGENCIA_AL_ALCANCE_MS = PLAZO_MS;
export const REINTENTO_MS = 5000;

let estado = { alcance: ALCANCE.comprobando, url: '', momento: 0 };
let enCurso = null;
const oyentes = new Set();

function fijar(nuevo) {
  estado = nuevo;
  for (const f of [...oyentes]) f();
}

// The cloud's REST root: any answer, a refusal included, means it is there.
export function sondear(url, { fetchFn = globalThis.fetch, plazo = PLAZO_MS } = {}) {
  const corte = new AbortController();
  const reloj = setTimeout(() => corte.abort(), plazo);
  return Promise.resolve()
    .then(() => fetchFn(`${url}/rest/v1/`, { mode: 'no-cors', cache: 'no-store', signal: corte.signal }))
    .then(() => true, () => false)
    .finally(() => clearTimeout(reloj));
}

// `vigencia`: how old a finding may be and still stand.
export function comprobarNube(url, { vigencia = VIGENCIA_MS, ...opciones } = {}) {
  if (!url) {
    if (estado.alcance !== ALCANCE.sinNube) fijar({ alcance: ALCANCE.sinNube, url: '', momento: Date.now() });
    return Promise.resolve();
  }
  const vale = estado.alcance === ALCANCE.alAlcance ? Math.min(vigencia, VIGENCIA_AL_ALCANCE_MS) : vigencia;
  if (estado.url === url && estado.momento && Date.now() - estado.momento < vale) return Promise.resolve();
  if (enCurso?.url === url) return enCurso.promesa;
  if (estado.url !== url) fijar({ alcance: ALCANCE.comprobando, url, momento: 0 });
  const promesa = sondear(url, opciones).then((responde) => {
    if (enCurso?.promesa === promesa) enCurso = null;
    if (estado.url === url || estado.alcance === ALCANCE.comprobando) {
      fijar({ alcance: responde ? ALCANCE.alAlcance : ALCANCE.fuera, url, momento: Date.now() });
    }
  });
  enCurso = { url, promesa };
  return promesa;
}

// Forgets every finding (a test starts from none).
export function olvidarAlcanceNube() {
  estado = { alcance: ALCANCE.comprobando, url: '', momento: 0 };
  enCurso = null;
}

const suscribir = (f) => {
  oyentes.add(f);
  return () => oyentes.delete(f);
};
const leer = () => estado;

// The finding for the cloud of the shared settings; without them, no cloud.
export function useAlcanceNube() {
  const { ajustes, leidos } = useAjustesSiHay() ?? { ajustes: null, leidos: true };
  const url = String(ajustes?.supabase_url ?? '').trim();
  const actual = useSyncExternalStore(suscribir, leer);
  useEffect(() => {
    if (!leidos) return undefined;
    comprobarNube(url);
    const reloj = setInterval(() => {
      if (estado.alcance === ALCANCE.fuera) comprobarNube(url, { vigencia: 0 });
    }, REINTENTO_MS);
    return () => clearInterval(reloj);
  }, [url, leidos]);
  if (!leidos) return ALCANCE.comprobando;
  if (!url) return ALCANCE.sinNube;
  return actual.url === url ? actual.alcance : ALCANCE.comprobando;
}

// Runs `alVolver` when the finding goes from out of reach to in reach: a
// screen asks the cloud again for what it could not give.
export function useAlVolverLaNube(alcance, alVolver) {
  const anterior = useRef(alcance);
  const accion = useRef(alVolver);
  accion.current = alVolver;
  useEffect(() => {
    const antes = anterior.current;
    anterior.current = alcance;
    if (antes === ALCANCE.fuera && alcance === ALCANCE.alAlcance) accion.current();
  }, [alcance]);
}
