// The main screen's views as the header and the side menu show them. A view's
// label, full-bleed flag and badge may depend on the interface mode, the
// trade and the frame's counts.

const segun = (valor, contexto) => (typeof valor === 'function' ? valor(contexto) : valor);

export function pestanasCabecera(registro, contexto) {
  return registro.vistasEn('pestana').map((v) => ({
    id: v.id,
    etiqueta: segun(v.etiqueta, contexto),
    insignia: v.insignia?.(contexto) ?? null,
  }));
}

export function entradasMenu(registro, lugar, contexto) {
  return registro.vistasEn(lugar).map((v) => ({ id: v.id, etiqueta: segun(v.etiqueta, contexto), Icono: v.Icono }));
}

// Full-bleed views: no inner spacing, the header on a bar of its own.
export function vistaAPantallaCompleta(registro, vista, contexto) {
  return Boolean(segun(registro.vistas.find((v) => v.id === vista)?.completa, contexto));
}

export function vistaDe(registro, id) {
  return registro.vistas.find((v) => v.id === id) ?? registro.vistas.find((v) => v.id === registro.vistaInicial);
}
