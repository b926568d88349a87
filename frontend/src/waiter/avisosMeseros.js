// What the page says and does when the back end tells of a waiter's order,
// a payment request or a pre-bill printed for a waiter.
const texto = (v) => (v == null ? '' : String(v));
const esDeSovantela = (d) => d.es_sovantela === true
  || [d.mesa_identificador, d.mesero_nombre].some((v) => texto(v).toLowerCase().includes('sovantela'));

// `vista` is the view shown when the order arrived.
export function alComandaRecibida(datos, { vista, recargarCuentas, showToast }) {
  const d = datos ?? {};
  const mesa = texto(d.mesa_identificador);
  if (esDeSovantela(d)) {
    showToast(`📦 Nuevo pedido de Sovantela: ${mesa} (${texto(d.cliente_nombre)})`, 'success');
    recargarCuentas();
    return;
  }
  showToast(`🍽️ Comanda recibida: Mesa ${mesa} - ${texto(d.mesero_nombre)}`, 'success');
  if (vista === 'mesas') recargarCuentas();
}

// The newest alert goes first; an earlier one with its id leaves.
export const conAlerta = (lista, alerta) => [alerta, ...(lista ?? []).filter((a) => a.id !== alerta.id)];

export function alAlertaPago(alerta, { actualizar, recargarCuentas }) {
  if (!alerta || typeof alerta !== 'object') return;
  actualizar((s) => ({ ...s, alertasPago: conAlerta(s.alertasPago, alerta) }));
  recargarCuentas();
}

export function alPrecuentaRemota(datos, { showToast }) {
  const d = datos ?? {};
  showToast(`🧾 Precuenta impresa: ${texto(d.mesa) || 'Mesa'} (${texto(d.mesero) || 'Mesero'})`, 'success');
}
