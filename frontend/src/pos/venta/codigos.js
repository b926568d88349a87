// A scanned or typed code turned into a product and a quantity: an optional
// quantity prefix ("3*", "2.5 x "), weighed labels and the plain barcode.

const PREFIJO = /^(\d+(?:\.\d+)?)\s*[*xX]\s*(.*)$/s;
const PESADO = /^2\d/;
const PESO = /^\d{5}$/;

// The leading quantity and the rest; 0 or no prefix counts as 1.
export function separarCantidad(texto) {
  const codigo = String(texto ?? '').trim();
  const m = PREFIJO.exec(codigo);
  if (!m) return { cantidad: 1, codigo };
  return { cantidad: Number(m[1]) || 1, codigo: m[2].trim() };
}

const barrasDe = (p) => String(p?.codigo_barras ?? '').trim();

// A weighed label: 13 characters, "2" and a digit, the product at
// characters 3 to 7 and the weight in grams at 8 to 12. A product known by
// the whole label is an ordinary item: those digits are its own code.
function leerPesado(codigo, catalogo) {
  if (codigo.length !== 13 || !PESADO.test(codigo)) return null;
  const corto = codigo.slice(2, 7);
  const siete = codigo.slice(0, 7);
  const producto = catalogo.find((p) => barrasDe(p) === corto) ?? catalogo.find((p) => barrasDe(p) === siete);
  if (!producto) return null;
  const gramos = codigo.slice(7, 12);
  return { producto, peso: PESO.test(gramos) ? Number(gramos) / 1000 : NaN };
}

// {producto, cantidad}, or null when the code is refused.
export function leerCodigo(texto, catalogo = []) {
  const { cantidad, codigo } = separarCantidad(texto);
  if (codigo === '') return null;
  const pesado = leerPesado(codigo, catalogo);
  if (pesado) return Number.isFinite(pesado.peso) ? { producto: pesado.producto, cantidad: pesado.peso * cantidad } : null;
  const buscado = codigo.toLowerCase();
  const producto = catalogo.find((p) => barrasDe(p).toLowerCase() === buscado);
  return producto ? { producto, cantidad } : null;
}
