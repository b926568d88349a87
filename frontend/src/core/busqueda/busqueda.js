// Accent- and case-insensitive search, so "cafe" finds "CAFÉ".

export function normalizarBusqueda(valor) {
  if (valor == null) return '';
  return String(valor).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

export function coincideBusqueda(valor, consulta) {
  if (consulta == null || String(consulta).trim() === '') return true;
  if (valor == null) return false;
  return normalizarBusqueda(valor).includes(normalizarBusqueda(consulta));
}
