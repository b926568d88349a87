// A text field for amounts and quantities: cleans what is typed, keeps the
// number within bounds and never changes under a stray mouse wheel.
import { useRef, useState } from 'react';
import { alEditar, alSalir, textoMostrado } from './numerico.js';

export default function CampoNumerico({
  value,
  onValueChange,
  allowDecimal = true,
  allowNegative = false,
  min,
  max,
  emptyFallback,
  selectOnFocus = true,
  inputMode,
  onFocus,
  onBlur,
  onMouseUp,
  onWheel,
  ...resto
}) {
  const [edicion, setEdicion] = useState(null);
  const recienEnfocado = useRef(false);
  const opciones = { allowDecimal, allowNegative, min, max, emptyFallback, value };

  const avisar = ({ texto, numero }) => onValueChange?.(texto, numero);

  return (
    <input
      type="text"
      autoComplete="off"
      {...resto}
      inputMode={inputMode ?? (allowDecimal ? 'decimal' : 'numeric')}
      value={edicion ?? textoMostrado(value)}
      onChange={(e) => {
        const r = alEditar(e.target.value, opciones);
        setEdicion(r.texto);
        avisar(r);
      }}
      onFocus={(e) => {
        setEdicion(textoMostrado(value));
        if (selectOnFocus && !resto.readOnly && !resto.disabled) {
          const el = e.target;
          recienEnfocado.current = true;
          el.select();
          // Some web views drop the first selection; repeat it unless typing began.
          const alEnfocar = el.value;
          requestAnimationFrame(() => {
            if (document.activeElement === el && el.value === alEnfocar) el.select();
          });
        }
        onFocus?.(e);
      }}
      onMouseUp={(e) => {
        // The release of the click that focused the field would undo the selection.
        if (recienEnfocado.current) {
          recienEnfocado.current = false;
          e.preventDefault();
        }
        onMouseUp?.(e);
      }}
      onBlur={(e) => {
        recienEnfocado.current = false;
        const r = alSalir(edicion ?? textoMostrado(value), opciones);
        setEdicion(null);
        avisar(r);
        onBlur?.(e);
      }}
      onWheel={(e) => {
        if (document.activeElement === e.currentTarget) e.currentTarget.blur();
        onWheel?.(e);
      }}
    />
  );
}
