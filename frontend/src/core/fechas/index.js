export {
  ZONA_PREDETERMINADA,
  parsearFechaHora,
  formatearFechaHora,
  formatearFecha,
  minutosTranscurridos,
} from './marcasTiempo.js';
export {
  fechaHoyEmpresa,
  desfaseZonaMinutos,
  diaOperativo,
  ventanaTurnoDia,
  offsetZonaMinutos,
  fechaOperativaZona,
  rangoTurnoZona,
} from './zonaEmpresa.js';
export { default as SelectorPeriodo } from './SelectorPeriodo.jsx';
