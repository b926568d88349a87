// Amounts in the till's one written form and the one-or-many words of the
// tips screen.
import { formatoBs } from '../../core/texto/bolivares.js';

export const dinero = (n) => formatoBs(Number.isFinite(n) ? n : 0);

export const plural = (n, uno, varios) => (n === 1 ? uno : varios);
