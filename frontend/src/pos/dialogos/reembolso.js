// The refund dialog's entries: whole lines of the sale, toggled.
const numero = (v) => Number(v) || 0;

export function entradasReembolso(lineas) {
  return (lineas ?? []).map((l, i) => {
    const vendida = numero(l.cantidad ?? l.cantidadOriginal);
    return {
      clave: l.id_detalle || l.id || `${l.producto_id || 'item'}-${i}`,
      producto_id: l.producto_id ?? '',
      nombre: l.nombre || l.producto_nombre || l.producto?.nombre || 'Producto',
      cantidadOriginal: vendida,
      precio_unitario: numero(l.precio_unitario),
      cantidadDevolver: vendida,
    };
  });
}

export const alternarEntrada = (entradas, clave) =>
  entradas.map((e) => (e.clave === clave ? { ...e, cantidadDevolver: e.cantidadDevolver > 0 ? 0 : e.cantidadOriginal } : e));

// Any line unselected: all selected; else none.
export function alternarTodas(entradas) {
  const algunaSinElegir = entradas.some((e) => !(e.cantidadDevolver > 0));
  return entradas.map((e) => ({ ...e, cantidadDevolver: algunaSinElegir ? e.cantidadOriginal : 0 }));
}

export const montoReembolso = (entradas) => entradas.reduce((s, e) => s + e.cantidadDevolver * e.precio_unitario, 0);

export const textoEntradas = (entradas) => JSON.stringify(entradas
  .filter((e) => e.cantidadDevolver > 0)
  .map((e) => ({
    id_detalle: e.clave,
    producto_id: e.producto_id,
    nombre: e.nombre,
    cantidadOriginal: e.cantidadOriginal,
    precio_unitario: e.precio_unitario,
    cantidadDevolver: e.cantidadDevolver,
  })));
