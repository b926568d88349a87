// Amounts as the counter shows them: dollars in cents by the page's
// rounding, bolívares with the page's one rounding and written form.
import { pround } from '../precios/redondeo.js';
import { textoBs } from '../../core/texto/bolivares.js';

export const dos = (n) => pround(n).toFixed(2);
export const bs = (usd, tasa) => textoBs(usd, tasa);
