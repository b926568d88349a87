// The wrapped operations of stations, waiters and open accounts, apart from
// their screens: the first screen's bridge needs them before the main screen loads.
import { nada, noDisponible, valor } from '../core/puente/defectos.js';

export default {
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
  ObtenerMeseros: [valor(() => [])],
  CrearMesero: [noDisponible('CrearMesero')],
  EliminarMesero: [nada],
  CancelarItemComanda: [noDisponible('CancelarItemComanda')],
  ImprimirComandaCancelacion: [noDisponible('ImprimirComandaCancelacion')],
  ObtenerCuentasAbiertas: [valor(() => [])],
  ObtenerDetallesPedido: [valor(() => []), ['']],
  ReimprimirComandaMesa: [noDisponible('ReimprimirComandaMesa')],
  GuardarComandaAbierta: [noDisponible('GuardarComandaAbierta')],
  GuardarComandaSinImprimir: [noDisponible('GuardarComandaSinImprimir')],
  LiberarMesaPagada: [noDisponible('LiberarMesaPagada')],
  AnularComanda: [noDisponible('AnularComanda')],
};
