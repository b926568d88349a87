import { describe, expect, it, vi } from 'vitest';
import { crearPuente as crearPuenteCon } from '../core/puente/usePuenteApp.js';
import { VERSION_PROGRAMA } from '../core/version.js';
import { registro } from './registro.js';
import { SIN_OPERACION } from '../closing/sinOperacion.js';

// Every subsystem's wrapped operations, as the page's root hands them on.
const OPERACIONES_PUENTE = registro.operaciones;
const crearPuente = (win) => crearPuenteCon(OPERACIONES_PUENTE, win);

const SIN_ACTUALIZACION = {
  current_version: VERSION_PROGRAMA, latest_version: VERSION_PROGRAMA, has_update: false,
  download_url: '', title: '', changelog: [], mandatory: false,
};

// What each wrapper gives when the back end lacks the operation.
const ESPERADO = {
  GetConfig: ['valor', null], UpdateConfig: ['valor', null], SaveConfigBasica: ['valor', undefined],
  SaveConfigApariencia: ['valor', undefined], GetPrinterConfig: ['valor', null], SavePrinterConfig: ['valor', undefined],
  TestImpresora: ['falla', 'TestImpresora no disponible'], ObtenerImpresoras: ['valor', []],
  GetEstacionesImpresion: ['valor', []], GetPantallasDigitales: ['valor', []],
  SaveEstacionImpresion: ['falla', 'SaveEstacionImpresion no disponible'],
  DeleteEstacionImpresion: ['falla', 'DeleteEstacionImpresion no disponible'],
  AsignarEstacionACategoria: ['valor', undefined], SetCategoriaSeparaComanda: ['valor', undefined],
  AsignarEstacionesCategorias: ['valor', undefined], AsignarEstacionAProducto: ['valor', undefined],
  GetCategoriasParaEstaciones: ['valor', []], GetProductosParaEstaciones: ['valor', []],
  TestImpresoraEstacion: ['falla', 'TestImpresoraEstacion no disponible'], ObtenerCatalogo: ['valor', []],
  ObtenerMetodosPago: ['valor', ['Efectivo']], FinalizarVenta: ['falla', 'FinalizarVenta no disponible'],
  ImprimirPrecuenta: ['valor', undefined], ObtenerMeseros: ['valor', []],
  CrearMesero: ['falla', 'CrearMesero no disponible'], EliminarMesero: ['valor', undefined],
  CancelarItemComanda: ['falla', 'CancelarItemComanda no disponible'],
  ImprimirComandaCancelacion: ['falla', 'ImprimirComandaCancelacion no disponible'],
  BuscarClienteCedula: ['valor', null], BuscarClientes: ['valor', []],
  ActualizarCliente: ['falla', 'ActualizarCliente no disponible'], GuardarClienteLocal: ['falla', 'GuardarClienteLocal no disponible'], ObtenerCuentasPorCobrar: ['valor', []], MarcarCuentaPagada: ['valor', undefined],
  ObtenerListasPrecios: ['valor', []],
  AsignarListaPrecioCliente: ['falla', 'La asignación de tarifa no está disponible en esta versión del terminal.'],
  SincronizarDesdeNube: ['valor', ''], VincularTerminal: ['falla', 'VincularTerminal no disponible'],
  ObtenerHistorialVentas: ['valor', []], ObtenerHistorialNube: ['valor', []], BuscarHistorialVentas: ['valor', []],
  ObtenerDetallesNube: ['valor', []],
  AbrirVentaEnWeb: ['falla', 'Tarvo Web no está disponible en esta versión del terminal.'], ObtenerPropinasCaja: ['valor', null], ObtenerResumenVentasCierre: ['valor', {}],
  ObtenerMetodosPagoDetallados: ['falla', 'ObtenerMetodosPagoDetallados no disponible'],
  ObtenerCierreMulticuentaPorFecha: ['falla', 'ObtenerCierreMulticuentaPorFecha no disponible'],
  ObtenerCierreMulticuenta: ['falla', 'ObtenerCierreMulticuenta no disponible'],
  ObtenerClientesTurnoPorFecha: ['falla', 'ObtenerClientesTurnoPorFecha no disponible'],
  ObtenerClientesTurno: ['falla', 'ObtenerClientesTurno no disponible'], ObtenerHistorialCierresTurno: ['valor', []],
  ObtenerDetalleCierre: ['falla', 'ObtenerDetalleCierre no disponible'], ImprimirReporteX: ['falla', 'ImprimirReporteX no disponible'],
  ProcesarCierreZ: ['falla', 'ProcesarCierreZ no disponible'], ObtenerHistorialCierresZ: ['falla', 'ObtenerHistorialCierresZ no disponible'],
  ReimprimirReporteZ: ['falla', 'ReimprimirReporteZ no disponible'], ObtenerClientesConDeudaSede: ['valor', []],
  ObtenerDetalleDeudaClienteSede: ['valor', []], ObtenerDeudasLocalesCliente: ['valor', []],
  RegistrarPagoDeuda: ['falla', 'RegistrarPagoDeuda no disponible'],
  RegistrarAbonoGlobalSede: ['falla', 'RegistrarAbonoGlobalSede no disponible'],
  // The count's save and reprint tell the screen they are missing.
  GuardarCuadreDetallado: ['valor', SIN_OPERACION], ImprimirTicketCierreTurno: ['valor', SIN_OPERACION],
  SincronizarCierresTurnoNube: ['valor', 0], LimpiarDraftCierreSQLite: ['valor', undefined],
  GuardarDraftCierreSQLite: ['valor', undefined], ObtenerDraftCierreSQLite: ['valor', ''],
  ToggleModuloMesero: ['valor', undefined], EstaEnReposo: ['valor', false], StartMeseroSyncWorker: ['valor', undefined],
  GenerarCodigoTerminal: ['valor', ''], RegenerarCodigoTerminal: ['valor', ''], ObtenerCodigoTerminal: ['valor', ''],
  ObtenerAlertasPago: ['valor', []], DismissAlertaPago: ['valor', undefined], GetAlertasPagoCount: ['valor', 0],
  CheckForUpdates: ['valor', SIN_ACTUALIZACION],
  DownloadAndInstallUpdate: ['falla', 'DownloadAndInstallUpdate no disponible'],
  GetAppVersion: ['valor', VERSION_PROGRAMA], SetModoReposo: ['valor', undefined], ProcesarComandasEnVivo: ['valor', undefined],
  // The open accounts of the tables: the readers give empty lists, the actions fail.
  ObtenerCuentasAbiertas: ['valor', []], ObtenerDetallesPedido: ['valor', []],
  ReimprimirComandaMesa: ['falla', 'ReimprimirComandaMesa no disponible'],
  GuardarComandaAbierta: ['falla', 'GuardarComandaAbierta no disponible'],
  GuardarComandaSinImprimir: ['falla', 'GuardarComandaSinImprimir no disponible'],
  LiberarMesaPagada: ['falla', 'LiberarMesaPagada no disponible'], AnularComanda: ['falla', 'AnularComanda no disponible'],
};

async function comprobarDefecto(puente, op) {
  const [tipo, esperado] = ESPERADO[op];
  if (tipo === 'valor') await expect(puente[op]('x')).resolves.toEqual(esperado);
  else await expect(puente[op]('x')).rejects.toThrow(esperado);
}

describe('usePuenteApp', () => {
  it('envuelve exactamente las operaciones de la tabla', () => {
    expect(Object.keys(OPERACIONES_PUENTE).sort()).toEqual(Object.keys(ESPERADO).sort());
  });

  it('sin back end: isAvailable es falso y cada operación da su valor por defecto', async () => {
    const puente = crearPuente({});
    expect(puente.isAvailable).toBe(false);
    for (const op of Object.keys(ESPERADO)) await comprobarDefecto(puente, op);
  });

  it('con back end al que le falta una operación: solo esa cae en su defecto', async () => {
    const win = { tarvo: { App: { GetConfig: vi.fn().mockResolvedValue({ sede_id: 's1' }) } } };
    const puente = crearPuente(win);
    expect(puente.isAvailable).toBe(true);
    await expect(puente.GetConfig()).resolves.toEqual({ sede_id: 's1' });
    await comprobarDefecto(puente, 'ObtenerMetodosPago');
    await comprobarDefecto(puente, 'FinalizarVenta');
  });

  it('los defectos de lista son copias nuevas: un llamador no contamina al siguiente', async () => {
    const puente = crearPuente({});
    (await puente.ObtenerMetodosPago()).push('Zelle');
    await expect(puente.ObtenerMetodosPago()).resolves.toEqual(['Efectivo']);
  });

  it('pasa todos los argumentos tal cual y busca el back end en el momento de la llamada', async () => {
    const win = {};
    const puente = crearPuente(win);
    await expect(puente.UpdateConfig('a')).resolves.toBeNull();
    const UpdateConfig = vi.fn().mockResolvedValue('ok');
    win.tarvo = { App: { UpdateConfig } };
    await puente.UpdateConfig('sede', 'url', 'key', 'token');
    expect(UpdateConfig).toHaveBeenCalledWith('sede', 'url', 'key', 'token');
  });

  it('completa los argumentos ausentes que tienen defecto', async () => {
    const GetProductosParaEstaciones = vi.fn().mockResolvedValue([]);
    const DownloadAndInstallUpdate = vi.fn().mockResolvedValue(null);
    const puente = crearPuente({ tarvo: { App: { GetProductosParaEstaciones, DownloadAndInstallUpdate } } });
    await puente.GetProductosParaEstaciones();
    await puente.DownloadAndInstallUpdate(undefined);
    expect(GetProductosParaEstaciones).toHaveBeenCalledWith('');
    expect(DownloadAndInstallUpdate).toHaveBeenCalledWith('');
  });

  it('VincularTerminal falla aunque el back end tuviera algo con ese nombre', async () => {
    const puente = crearPuente({ tarvo: { App: { VincularTerminal: vi.fn() } } });
    await expect(puente.VincularTerminal('x')).rejects.toThrow('VincularTerminal no disponible');
  });
});
