// The setup wizard's calls to the back end: the admin's sign-in with the
// branches to choose from, the database folder, and linking this till.
import { textoDeError } from '../texto/texto.js';

// Older back ends hand whole branch rows; a row without a name shows its id.
export function sedeDeFila(fila) {
  return { id: fila?.id, nombre_sede: fila?.nombre_sede || fila?.nombre || fila?.id };
}

const listaSedes = (filas) => (Array.isArray(filas) ? filas.map(sedeDeFila) : []);

// Email and password go exactly as typed: the cloud account decides.
// Throws whatever the back end throws.
export async function iniciarConfiguracion(app, email, password) {
  if (typeof app?.ObtenerSedesSetup === 'function') {
    const r = await app.ObtenerSedesSetup(email, password);
    return {
      token: r?.jwt ?? '',
      refresh: r?.refresh_token ?? '',
      sedes: listaSedes(r?.sedes),
    };
  }
  if (typeof app?.SetupPaso1 !== 'function') throw new Error('SetupPaso1 no disponible');
  const r = await app.SetupPaso1(email, password);
  return {
    token: r?.token ?? '',
    refresh: r?.refresh_token ?? '',
    sedes: listaSedes(r?.sedes),
  };
}

// The folder the operator picked, or '' when cancelled or unavailable.
export async function elegirRutaDB(app) {
  if (typeof app?.SeleccionarRutaDB !== 'function') return '';
  try {
    const ruta = await app.SeleccionarRutaDB();
    return typeof ruta === 'string' ? ruta : '';
  } catch {
    return '';
  }
}

// Links this till to the branch. Returns '' when linked, else the failure's
// text (also logged): a session the till could not keep must not pass
// silently, or the wizard comes back at the next start.
export async function finalizarConfiguracion(app, { token, refresh, sedeId }) {
  try {
    if (typeof app?.SetupPaso2 === 'function') await app.SetupPaso2(token, refresh, sedeId, 0);
    else if (typeof app?.UpdateConfig === 'function') await app.UpdateConfig(0, '', token, sedeId);
    else throw new Error('SetupPaso2 no disponible');
    return '';
  } catch (e) {
    console.error('Error finalizando configuración:', e);
    return textoDeError(e, 'No se pudo finalizar la configuración');
  }
}
