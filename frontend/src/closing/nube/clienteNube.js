// The page's client of the cloud service. The service's web library is big
// and only some screens need it, so it is loaded the first time a client is
// made, never with the first screen.
import { useMemo } from 'react';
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

// The screen's client as a promise (null without an address), made once
// per address, key and token: a change of any of them makes a new one.
export function useClienteNube(crear = clienteNube) {
  const { ajustes } = useAjustes();
  const datos = datosClienteNube(ajustes);
  const firma = datos ? `${datos.url}\n${datos.clave}\n${datos.token}` : '';
  return useMemo(() => {
    if (!firma) return { firma, obtener: () => Promise.resolve(null) };
    const [url, clave, token] = firma.split('\n');
    let promesa = null;
    const obtener = () => {
      promesa ??= Promise.resolve(crear({ url, clave, token })).catch((e) => {
        promesa = null;
        console.warn('No se pudo crear el cliente de la nube:', e);
        return null;
      });
      return promesa;
    };
    return { firma, obtener };
  }, [firma, crear]);
}
