// Asks for a manager's PIN through the approval dialog. The promise is
// fulfilled with the approval text; a cancelled request never settles, so
// the asking action simply does not go on.

export const EVENTO_APROBACION = 'tarvo_aprobacion_gerente';

export function solicitarAprobacionGerente(descripcion, requiereMotivo = false, win = window) {
  return new Promise((resolver) => {
    win.dispatchEvent(new CustomEvent(EVENTO_APROBACION, { detail: { descripcion, requiereMotivo, resolver } }));
  });
}
