// The reads the first screen makes as soon as the back end is ready: the
// settings (ProveedorAjustes) and the price lists (SelectorCara), with the
// arguments they send. The bridge sends them beside its first ask.
export const LECTURAS_INICIALES = [['GetConfig', []], ['ObtenerListasPrecios', []]];

// Those the first frame waits for: the settings decide the face; the price
// lists serve only the sale counter, which comes later.
export const LECTURAS_PRIMER_CUADRO = ['GetConfig'];
