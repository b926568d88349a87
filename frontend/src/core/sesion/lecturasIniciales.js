// The reads the first screen makes as soon as the back end is ready: the
// settings (ProveedorAjustes) and the price lists (SelectorCara), with the
// arguments they send. The bridge sends them beside its first ask.
export const LECTURAS_INICIALES = [['GetConfig', []], ['ObtenerListasPrecios', []]];
