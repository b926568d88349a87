import { describe, expect, it } from 'vitest';
import { registro, unirSubsistemas } from './registro.js';
import { operacionesPagina } from './operaciones.js';

const ids = (lista) => lista.map((x) => x.id);
const de = (lista) => Object.fromEntries(lista.map((x) => [x.id, x.subsistema]));

describe('registro de la página', () => {
  it('une los siete subsistemas en su orden', () => {
    expect(registro.subsistemas).toEqual(['core', 'pos', 'printing', 'orders', 'closing', 'sync', 'waiter']);
    expect(registro.vistaInicial).toBe('catalogo');
  });

  it.each([
    ['pestana', ['catalogo', 'mesas']],
    ['gestion', ['historial', 'deudas', 'propinas', 'cuadre']],
    ['administracion', ['cierres']],
  ])('las vistas de "%s" salen en orden', (lugar, esperadas) => {
    expect(ids(registro.vistasEn(lugar))).toEqual(esperadas);
  });

  it('cada pantalla, diálogo y pestaña provisional la lista su propio subsistema', () => {
    expect(de(registro.vistas)).toEqual({
      catalogo: 'pos', historial: 'pos', mesas: 'orders', deudas: 'closing', propinas: 'closing', cuadre: 'closing', cierres: 'closing',
    });
    expect(de(registro.dialogos)).toEqual({ descuento: 'pos', buscar: 'pos', cobrar: 'pos', carrito: 'pos', 'venta-pendientes': 'pos', alertas: 'waiter', cancelarLinea: 'orders', nuevoMesero: 'orders' });
    expect(de(registro.pestanasAdmin)).toEqual({
      basica: 'core', apariencia: 'core', impresoras: 'printing', mesero: 'waiter', tasa: 'pos', nube: 'core', respaldo: 'core',
    });
    expect(de(registro.modulosGuia)).toEqual({
      catalogo: 'pos', historial: 'pos', mesas: 'orders', cierres: 'closing', deudas: 'closing', propinas: 'closing', impresoras: 'printing',
    });
  });

  it.each([
    ['core', ['GetConfig', 'UpdateConfig', 'SaveConfigBasica', 'SaveConfigApariencia', 'VincularTerminal', 'CheckForUpdates', 'DownloadAndInstallUpdate', 'GetAppVersion']],
    ['printing', ['GetPrinterConfig', 'SavePrinterConfig', 'TestImpresora', 'ObtenerImpresoras']],
    ['sync', ['SincronizarDesdeNube']],
    ['waiter', ['SetModoReposo', 'ProcesarComandasEnVivo', 'ToggleModuloMesero', 'EstaEnReposo', 'StartMeseroSyncWorker',
      'GenerarCodigoTerminal', 'RegenerarCodigoTerminal', 'ObtenerCodigoTerminal', 'ObtenerAlertasPago', 'DismissAlertaPago',
      'GetAlertasPagoCount']],
  ])('las envolturas de %s están en su index.js', async (nombre, ops) => {
    const { default: sub } = await import(`../${nombre}/index.js`);
    expect(Object.keys(sub.operaciones)).toEqual(ops);
    for (const op of ops) expect(registro.operaciones[op]).toBe(sub.operaciones[op]);
  });

  // The page's bridge is made before the main screen (and the registry) load:
  // a subsystem left out of it would have no wrapped operation on any screen.
  it('el puente de la primera pantalla lleva las mismas envolturas que el registro', () => {
    expect(Object.keys(operacionesPagina).sort()).toEqual(Object.keys(registro.operaciones).sort());
    for (const [op, envoltura] of Object.entries(registro.operaciones)) expect(operacionesPagina[op]).toBe(envoltura);
  });

  it('las pestañas que un subsistema pone en la pantalla de otro se piden por pantalla, en orden', () => {
    const A = () => null;
    const r = unirSubsistemas([
      { nombre: 'a', pestanas: [{ pantalla: 'cierres', id: 'x', orden: 20, Componente: A }, { pantalla: 'venta', id: 'x', Componente: A }] },
      { nombre: 'b', pestanas: [{ pantalla: 'cierres', id: 'y', orden: 10, Componente: A }] },
    ]);
    expect(r.pestanasDe('cierres').map((p) => `${p.subsistema}:${p.id}`)).toEqual(['b:y', 'a:x']);
    expect(r.pestanasDe('venta')).toHaveLength(1);
    expect(r.pestanasDe('otra')).toEqual([]);
  });

  it.each([
    ['una vista', 'vistas', { id: 'mesas' }, 'La vista "mesas" está en a y en b'],
    ['un diálogo', 'dialogos', { id: 'cobrar' }, 'El diálogo "cobrar" está en a y en b'],
    ['una pestaña de administración', 'pestanasAdmin', { id: 'tasa' }, 'La pestaña de administración "tasa" está en a y en b'],
    ['un módulo de la guía', 'modulosGuia', { id: 'mesas' }, 'El módulo de la guía "mesas" está en a y en b'],
  ])('%s con el id de otro subsistema no carga', (_, campo, entrada, texto) => {
    expect(() => unirSubsistemas([{ nombre: 'a', [campo]: [entrada] }, { nombre: 'b', [campo]: [entrada] }])).toThrow(texto);
  });

  it('una operación envuelta por dos subsistemas no carga', () => {
    const envoltura = [() => Promise.resolve(null)];
    expect(() => unirSubsistemas([{ nombre: 'a', operaciones: { GetConfig: envoltura } }, { nombre: 'b', operaciones: { GetConfig: envoltura } }]))
      .toThrow('La operación "GetConfig" está envuelta dos veces (b)');
  });

  it('la acción de sincronizar la pone sync, la de retirar mesero orders, y dos dueños de una acción no cargan', async () => {
    const { sincronizarAhora } = await import('../sync/sincronizarAhora.js');
    const { retirarMesero } = await import('../orders/dialogos/meseros.js');
    expect(registro.acciones).toEqual({ sincronizarAhora, retirarMesero });
    const fn = () => {};
    expect(() => unirSubsistemas([{ nombre: 'a', acciones: { sincronizarAhora: fn } }, { nombre: 'b', acciones: { sincronizarAhora: fn } }]))
      .toThrow('La acción "sincronizarAhora" está en a y en b');
  });

  it('los enlaces de la pantalla principal van en el orden de los subsistemas; hoy solo el de meseros', async () => {
    const { useEnlaceMeseros } = await import('../waiter/useEnlaceMeseros.js');
    expect(registro.enlaces).toEqual([useEnlaceMeseros]);
    const [a, b, c] = [() => {}, () => {}, () => {}];
    expect(unirSubsistemas([{ nombre: 'x', enlaces: [a, b] }, { nombre: 'y' }, { nombre: 'z', enlaces: [c] }]).enlaces).toEqual([a, b, c]);
  });
});
