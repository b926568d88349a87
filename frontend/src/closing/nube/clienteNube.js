// The page's client of the cloud service. The service's web library is big
// and only some screens need it, so it is loaded the first time a client is
// made, never with the first screen.
let biblioteca = null;
const cargarBiblioteca = () => {
  biblioteca ??= import('@supabase/supabase-js').catch((e) => {
    biblioteca = null;  // a later client tries the load again
    throw e;
  });
  return biblioteca;
};

// A client made from the installation's address and publishable key alone:
// it keeps, stores and refreshes no session of its own.
export async function clienteSinSesion(url, clave) {
  const { createClient } = await cargarBiblioteca();
  return createClient(url, clave, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  });
}
