// Amounts with two decimals and the one-or-many words of the tips screen.
export const dinero = (n) =>
  (Number.isFinite(n) ? n : 0).toLocaleString('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export const plural = (n, uno, varios) => (n === 1 ? uno : varios);
