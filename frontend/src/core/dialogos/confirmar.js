// Confirmations and alerts go through one window event, so any screen (or the
// replaced browser alert) can ask without holding a reference to the host.

export const EVENTO_CONFIRMAR = 'tarvo_confirm_dialog';

export function confirmarAccion(solicitud, win = window) {
  const detalle = typeof solicitud === 'string' ? { mensaje: solicitud, tipo: 'aviso' } : { ...solicitud };
  return new Promise((resolver) => {
    win.dispatchEvent(new CustomEvent(EVENTO_CONFIRMAR, { detail: { ...detalle, resolver } }));
  });
}

export function avisoSistema(mensaje, titulo = 'Atención', tipo = 'aviso') {
  return confirmarAccion({ mensaje, titulo, tipo, soloAlerta: true, textoConfirmar: 'Entendido' });
}
