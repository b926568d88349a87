// The counter's state before anything loads.
import { leerDiseno } from '../../core/temas/diseno.js';
import { DESCUENTO_NULO } from '../descuentos/totales.js';
import { METODOS_INICIALES } from './cargaCompleta.js';
import { TODOS } from './filtroCatalogo.js';

export function estadoInicial() {
  return {
    catalogo: [],
    cargando: true,
    metodos: METODOS_INICIALES,
    metodosDetallados: [],
    cuentasBancarias: [],
    alertasPago: [],
    meseros: [],
    codigoTerminal: '',
    listasPrecios: [],
    tasaOficial: 1,
    puntosAjuste: 0,
    token: '',
    sedeId: 'sede-local',
    moduloMesero: true,
    zonaHoraria: 'America/Caracas',
    diseno: leerDiseno(),
    busqueda: '',
    categoria: TODOS,
    resaltado: -1,
    carrito: [],
    ordenId: '',
    clienteId: '',
    clienteNombre: '',
    clienteDocumento: '',
    clienteTelefono: '',
    sugerenciasClientes: [],
    cacheClientes: {},
    dropdownClientes: false,
    buscandoCliente: false,
    modoEdicion: false,
    respaldoCliente: null,
    guardandoListaCliente: false,
    listaGlobalId: '',
    listaClienteId: '',
    descuentoGeneral: DESCUENTO_NULO,
    propina: 0,
    pagos: [],
    meseroId: '',
    // The waiter's name typed or brought by an account, and the free-text mode.
    mesero: '',
    meseroLibre: false,
    mesa: '',
    // A save of the open account is running.
    ocupado: false,
    promo2x1: null,
    similaresPara: null,
    notaPara: null,
    // The sent line whose cancellation is being asked, and the unsent line
    // just removed (the open account hears of it): both for the account's dialogs.
    cancelacionPara: null,
    lineaQuitada: null,
    proximamente: null,
    peticionDescuento: {},
  };
}
