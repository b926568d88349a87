// The main screen, with every view and dialog behind it, is a chunk of its
// own: the first face (lock screen or wizard) compiles only the page's frame.
// The chunk is asked for once that face has painted; a cashier who enters
// before it is in keeps the lock screen until the main screen draws whole.
import { use } from 'react';

const REINTENTO_MS = 2000;

let carga = null;

// Loaded once; a failed load (the back end gone and no copy yet) is retried
// rather than drawn as a broken page.
function importar() {
  return import('./PantallaPrincipal.jsx').catch((e) => {
    console.warn('[Página] La pantalla principal no cargó; se reintenta:', e?.message ?? e);
    return new Promise((listo) => { setTimeout(listo, REINTENTO_MS); }).then(importar);
  });
}

// Marked as React marks a promise it has seen resolve, so that once the chunk
// is in, the main screen draws in the same render, without suspending.
export function cargarPrincipal() {
  carga ??= importar().then((m) => {
    Object.assign(carga, { status: 'fulfilled', value: m });
    return m;
  });
  return carga;
}

export default function PrincipalDiferida(props) {
  const { default: PantallaPrincipal } = use(cargarPrincipal());
  return <PantallaPrincipal {...props} />;
}
