// Bolívar amounts: one rounding and one written form for the whole page, so
// the same dollar amount never shows two figures (the tickets' C++ rounds
// the same way). The cashier collects this figure and a bank transfer must
// match it to the cent.

const MILLON = 1e6;
const aMillonesimas = (x) => BigInt(Math.round(Math.abs(x) * MILLON));

// Dollars × rate as exact decimals (each to six places), rounded half away
// from zero to cents: 0.125 × 37 = 4.625 → 4.63. Not a number counts as 0.
export function aBolivares(usd, tasa) {
  const u = Number(usd);
  const t = Number(tasa);
  if (!Number.isFinite(u) || !Number.isFinite(t)) return 0;
  const producto = aMillonesimas(u) * aMillonesimas(t); // in 10^-12
  const centimos = (producto + 5_000_000_000n) / 10_000_000_000n;
  const signo = (u < 0) !== (t < 0) && centimos !== 0n ? -1 : 1;
  return (signo * Number(centimos)) / 100;
}

const FORMATO = new Intl.NumberFormat('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

// A bolívar figure (or a rate) as Venezuelan Spanish writes it: "1.324,46".
export const formatoBs = (n) => FORMATO.format(Number(n) || 0);

// A dollar amount's bolívars, written: textoBs(10, 39.5) → "395,00".
export const textoBs = (usd, tasa) => formatoBs(aBolivares(usd, tasa));
