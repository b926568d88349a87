// The layout's four colour sets, picked by the page's theme.

const PALETAS = {
  claro: { fondo: '#f1f5f9', panel: '#ffffff', borde: '#cbd5e1', texto: '#0f172a', suave: '#64748b', cabecera: '#e2e8f0', seleccion: '#dbeafe', acento: '#2563eb' },
  noche: { fondo: '#0b1026', panel: '#111a3a', borde: '#24306b', texto: '#e0e7ff', suave: '#8b9bd4', cabecera: '#17224d', seleccion: '#1e3a8a', acento: '#22d3ee' },
  alto_contraste: { fondo: '#000000', panel: '#000000', borde: '#ffffff', texto: '#ffffff', suave: '#e5e5e5', cabecera: '#1a1a1a', seleccion: '#333333', acento: '#ffff00' },
  oscuro: { fondo: '#0f1115', panel: '#171a21', borde: '#2a2f3a', texto: '#e5e7eb', suave: '#9ca3af', cabecera: '#1f232c', seleccion: '#1e293b', acento: '#6366f1' },
};

export function nombrePaleta(tema) {
  const t = String(tema ?? '').toLowerCase();
  if (t === 'claro' || t === 'light') return 'claro';
  if (t === 'noche' || t === 'cyber') return 'noche';
  if (t === 'alto_contraste') return 'alto_contraste';
  return 'oscuro';
}

// The set as CSS variables for the layout's root.
export function variablesPaleta(tema) {
  const p = PALETAS[nombrePaleta(tema)];
  return Object.fromEntries(Object.entries(p).map(([k, v]) => [`--e-${k}`, v]));
}
