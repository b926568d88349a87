// The texts of the table and waiter fields, per layout and mode.
import { etiquetaMesa } from '../../core/texto/texto.js';

export const TEXTOS_CAMPOS = {
  restaurante: {
    mesa: 'Mesa (opc.)', chip: etiquetaMesa, quitarMesa: 'Quitar',
    sinMesero: 'Sin mesero', separador: '──────────', escribir: '✍️ Escribir otro nombre...', crear: '➕ Crear nueva mesera/o...',
    lapiz: 'Escribir nombre libremente', botonCrear: 'Registrar nueva mesera/o en el sistema', quitarMesero: null,
    libre: 'Nombre mesero(a)...', guardar: 'Guardar', tituloGuardar: 'Guardar esta mesera/o en el sistema para siempre',
    volver: 'Volver a la lista de meseros',
  },
  general: {
    mesa: 'Ref (opc.)', chip: (m) => m, quitarMesa: 'Quitar',
    sinMesero: 'Sin vendedor', separador: '──────────', escribir: '✍️ Escribir otro nombre...', crear: '➕ Crear nueva mesera/o...',
    lapiz: 'Escribir nombre libremente', botonCrear: 'Registrar nueva mesera/o en el sistema', quitarMesero: null,
    libre: 'Nombre vendedor(a)...', guardar: 'Guardar', tituloGuardar: 'Guardar esta mesera/o en el sistema para siempre',
    volver: 'Volver a la lista de meseros',
  },
  estandar: {
    mesa: 'Mesa (opc)...', chip: etiquetaMesa, quitarMesa: 'Quitar mesa',
    sinMesero: 'Sin mesero asignado', separador: '──────────', escribir: '✍️ Escribir otro nombre...', crear: '➕ Registrar nueva mesera/o...',
    lapiz: 'Escribir nombre libremente', botonCrear: 'Registrar nuevo mesero en el sistema', quitarMesero: 'Quitar mesero',
    libre: 'Nombre del mesero(a)...', guardar: ' Guardar', tituloGuardar: 'Guardar este mesero en el sistema para siempre',
    volver: 'Volver a la lista de meseros',
  },
};
