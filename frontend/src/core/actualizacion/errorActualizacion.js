// Which wording an update failure gets: a network failure reads as "no
// connection", anything else shows its own text.

const SENALES_RED = [
  'no such host', 'dial tcp', 'lookup', 'connection refused', 'timeout', 'network',
  'conexión rechazada', 'tiempo agotado', 'no se encontró el servidor', 'la red no está disponible',
  'no hay ruta hasta el servidor', 'no se pudo conectar con el servidor', 'error de red',
];

export function esErrorDeConexion(texto, enLinea = globalThis.navigator?.onLine ?? true) {
  if (enLinea === false) return true;
  const t = String(texto ?? '').toLowerCase();
  return SENALES_RED.some((s) => t.includes(s));
}

export function avisoError(texto, enLinea) {
  if (esErrorDeConexion(texto, enLinea)) {
    return {
      titulo: 'Sin conexión a Internet',
      detalle: 'No hay conexión a internet en este momento para descargar los paquetes de la actualización. Verifique su red e intente nuevamente, o continúe facturando normalmente.',
    };
  }
  return {
    titulo: 'No se pudo completar la actualización',
    detalle: texto || 'Ocurrió un inconveniente temporal al descargar la actualización. Por favor intente de nuevo.',
  };
}
