// Wrapped back-end operations, each with what the screen gets when the back
// end, or that one operation, is missing.

const nada = () => Promise.resolve(undefined);
const valor = (v) => () => Promise.resolve(typeof v === 'function' ? v() : v);
const falla = (texto) => () => Promise.reject(new Error(texto));
const noDisponible = (op) => falla(`${op} no disponible`);

const resultadoSinActualizacion = () => ({
  current_version: '1.0.0',
  latest_version: '1.0.0',
  has_update: false,
  download_url: '',
  title: '',
  changelog: [],
  mandatory: false,
});

// operation → [behaviour when missing, argument defaults by position]
export const OPERACIONES_PUENTE = {
  GetConfig: [valor(null)],
  UpdateConfig: [valor(null)],
  SaveConfigBasica: [nada],
  SaveConfigApariencia: [nada],
  GetPrinterConfig: [valor(null)],
  SavePrinterConfig: [nada],
  TestImpresora: [noDisponible('TestImpresora')],
  ObtenerImpresoras: [valor(() => [])],
  GetEstacionesImpresion: [valor(() => [])],
  GetPantallasDigitales: [valor(() => [])],
  SaveEstacionImpresion: [noDisponible('SaveEstacionImpresion')],
  DeleteEstacionImpresion: [noDisponible('DeleteEstacionImpresion')],
  AsignarEstacionACategoria: [nada],
  SetCategoriaSeparaComanda: [nada],
  AsignarEstacionesCategorias: [nada],
  AsignarEstacionAProducto: [nada],
  GetCategoriasParaEstaciones: [valor(() => [])],
  GetProductosParaEstaciones: [valor(() => []), ['']],
  TestImpresoraEstacion: [noDisponible('TestImpresoraEstacion')],
  ObtenerCatalogo: [valor(() => [])],
  ObtenerMetodosPago: [valor(() => ['Efectivo'])],
  FinalizarVenta: [noDisponible('FinalizarVenta')],
  ImprimirPrecuenta: [nada],
  ObtenerMeseros: [valor(() => [])],
  CrearMesero: [noDisponible('CrearMesero')],
  EliminarMesero: [nada],
  BuscarClienteCedula: [valor(null)],
  ObtenerCuentasPorCobrar: [valor(() => [])],
  MarcarCuentaPagada: [nada],
  ObtenerListasPrecios: [valor(() => [])],
  AsignarListaPrecioCliente: [falla('La asignación de tarifa no está disponible en esta versión del terminal.')],
  SincronizarDesdeNube: [valor('No disponible')],
  // The back end has no such operation: this wrapper always fails.
  VincularTerminal: [noDisponible('VincularTerminal')],
  ObtenerHistorialVentas: [valor(() => [])],
  ObtenerPropinasCaja: [valor(null)],
  ObtenerResumenVentasCierre: [valor(() => ({}))],
  CheckForUpdates: [valor(resultadoSinActualizacion)],
  DownloadAndInstallUpdate: [noDisponible('DownloadAndInstallUpdate'), ['']],
  GetAppVersion: [valor('1.0.0')],
  SetModoReposo: [nada],
  ProcesarComandasEnVivo: [nada],
};

export function objetoEnlazado(win = globalThis.window) {
  return win?.tarvo?.App ?? null;
}

function conDefectos(args, defectos) {
  if (!defectos) return args;
  const r = [...args];
  defectos.forEach((d, i) => { if (r[i] === undefined) r[i] = d; });
  return r;
}

function crearPuente(win) {
  const puente = {};
  for (const [op, [siFalta, defectos]] of Object.entries(OPERACIONES_PUENTE)) {
    puente[op] = (...args) => {
      const fn = objetoEnlazado(win)?.[op];
      if (op === 'VincularTerminal' || typeof fn !== 'function') return siFalta();
      return fn(...conDefectos(args, defectos));
    };
  }
  Object.defineProperty(puente, 'isAvailable', { get: () => objetoEnlazado(win) != null, enumerable: true });
  return puente;
}

export const puenteApp = crearPuente(globalThis.window);

export function usePuenteApp() {
  return puenteApp;
}

export { crearPuente };
