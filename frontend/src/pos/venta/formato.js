// Amounts as the counter shows them: cents by the page's rounding.
import { pround } from '../precios/redondeo.js';

export const dos = (n) => pround(n).toFixed(2);
export const bs = (usd, tasa) => dos((Number(usd) || 0) * (Number(tasa) || 0));
