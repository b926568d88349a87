// The page's client of the cloud service. The service's web library is big
// and only some screens need it, so it is loaded the first time a client is
// made, never with the first screen.
import { useCallback, useRef } from 'react';
import { useAjustes } from '../../core/ajustes/ProveedorAjustes.jsx';

let biblioteca = null;
const cargarBiblioteca = () => {
  biblioteca ??= import('@supabase/supabase-js').catch((e) => {
    biblioteca = null;  // a later client tries the load again
    throw e;
  });
  return biblioteca;
};

const SIN_SESION_PROPIA = { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false };

// A client made from the installation's address and publishable key alone:
// it keeps, stores and refreshes no session of its own.
export async function clienteSinSesion(url, clave) {
  const { createClient } = await cargarBiblioteca();
  return createClient(url, clave, { auth: SIN_SESION_PROPIA });
}

// Only a JSON Web Token is a session; anything else in the setting is not
// sent as a bearer.
export const esTokenSesion = (t) => typeof t === 'string' && /^[^.\s]+\.[^.\s]+\.[^.\s]+$/.test(t);

// What the client is made of, from the shared settings; null without an
// address (every cloud step then fails quietly).
export function datosClienteNube(ajustes) {
  const url = String(ajustes?.supabase_url ?? '').trim();
  if (url === '') return null;
  const token = String(ajustes?.master_key ?? '').trim();
  const clave = String(ajustes?.supabase_key ?? '').trim() || token;
  return { url, clave, token: esTokenSesion(token) ? token : '' };
}

// With a session token it is the bearer of every request and of the
// realtime join; the till renews it, this client never does.
export async function clienteNube({ url, clave, token }) {
  if (!token) return clienteSinSesion(url, clave);
  const { createClient } = await cargarBiblioteca();
  return createClient(url, clave, { accessToken: async () => token });
}

const firmaDe = (d) => (d ? `${d.url}\n${d.clave}\n${d.token}` : '');

// The last client made, kept across screens: opening a screen again reuses it
// (and its realtime connection) while the address, key and token stand.
let ultimo = { firma: '', crear: null, promesa: null };

// Lets the last client go (a test starts from none).
export function soltarClienteNube() {
  ultimo = { firma: '', crear: null, promesa: null };
}

function clienteDe(datos, crear) {
  if (!datos) return Promise.resolve(null);
  const firma = firmaDe(datos);
  if (ultimo.firma !== firma || ultimo.crear !== crear || !ultimo.promesa) {
    const promesa = Promise.resolve(crear(datos)).catch((e) => {
      if (ultimo.promesa === promesa) ultimo = { firma: '', crear: null, promesa: null };
      console.warn('No se pudo crear el cliente de la nube:', e);
      return null;
    });
    // The client it replaces lets its realtime connection go.
    if (ultimo.promesa) ultimo.promesa.then((c) => c?.realtime?.disconnect?.()).catch(() => {});
    ultimo = { firma, crear, promesa };
  }
  return ultimo.promesa;
}

// The screen's client as a promise (null without an address); a change of
// address, key or token makes a new one. `para(ajustes)` gives the one of
// settings just read; `obtener()` the one of the shared settings, and
// changes with them.
export function useClienteNube(crear = clienteNube) {
  const { ajustes } = useAjustes();
  const para = useCallback((a) => clienteDe(datosClienteNube(a), crear), [crear]);
  const firma = firmaDe(datosClienteNube(ajustes));
  const vigentes = useRef(ajustes);
  vigentes.current = ajustes;
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const obtener = useCallback(() => para(vigentes.current), [para, firma]);
  return { firma, obtener, para };
}
