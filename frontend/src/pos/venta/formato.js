// Amounts as the counter shows them: dollars in cents by the page's
// rounding, bolívares with the page's one rounding, both in the till's one
// written form ("1.088,88"). A field's value keeps the typed form instead.
import { pround } from '../precios/redondeo.js';
import { formatoBs, textoBs } from '../../core/texto/bolivares.js';

export const dos = (n) => formatoBs(pround(n));
export const bs = (usd, tasa) => textoBs(usd, tasa);
