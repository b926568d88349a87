// The guided tour of the closing, receivables and tips views: each area's
// invitation and steps. Selector lists are tried left to right; later entries
// are fallbacks for screens that do not carry `data-tour` marks.

export const MODULOS_GUIA = [
  {
    id: 'cierres',
    name: 'Finalizar Día y Cierre Z',
    badge: 'Cierres',
    description: 'Arqueo de efectivo en gaveta, conciliación de datáfonos e impresión fiscal del Cierre Z.',
    steps: [
      {
        id: 'cierres-arqueo',
        targetSelector: '[data-tour="cierres-totales"], form, input[type="number"], div:has(> h2), table',
        title: 'Declaración y Conteo de Efectivo',
        instruction: 'Introduce el dinero físico real en gaveta (billetes de $ y bolívares) para conciliar con el sistema.',
        tip: 'El sistema audita discrepancias entre el dinero ingresado y las ventas cobradas.',
      },
      {
        id: 'cierres-imprimir',
        targetSelector: '[data-tour="cierres-z"], button:has-text("Cierre"), button:has-text("Imprimir"), button.bg-red-600',
        title: 'Impresión de Cierre Z Oficial',
        instruction: 'Genera el ticket térmico definitivo de Cierre Z para archivar y subir el cuadre a la nube.',
        tip: 'Los datos del cierre se sincronizan automáticamente con la administración en Tarvo Web.',
      },
    ],
  },
  {
    id: 'deudas',
    name: 'Cuentas por Cobrar',
    badge: 'Fiados',
    description: 'Control de clientes deudores y registro de abonos parciales o totales.',
    steps: [
      {
        id: 'deudas-lista',
        targetSelector: 'table, div:has(h2), div[class*="grid"]',
        title: 'Gestión de Clientes Deudores',
        instruction: 'Revisa el balance adeudado de cada cliente autorizado y su historial de consumos fiados.',
        tip: 'Puedes filtrar clientes por saldo pendiente mayor para priorizar cobros.',
      },
      {
        id: 'deudas-abono',
        targetSelector: 'button:has-text("Abonar"), button:has-text("Cobrar"), tr:first-child button',
        title: 'Registrar Abono o Cancelación',
        instruction: 'Ingresa el monto recibido en dólares o bolívares para amortizar la deuda y emitir el recibo de abono.',
        tip: 'El abono queda registrado en la caja del turno con el método de pago utilizado.',
      },
    ],
  },
  {
    id: 'propinas',
    name: 'Liquidación de Propinas',
    badge: 'Propinas',
    description: 'Auditoría y distribución equitativa de propinas electrónicas y en efectivo.',
    steps: [
      {
        id: 'propinas-resumen',
        targetSelector: '[data-tour="propinas-tarjetas"], div:has(h3), table, div[class*="grid"]',
        title: 'Resumen de Propinas Acumuladas',
        instruction: 'Verifica los montos de propinas recaudados en el turno a través de datáfonos o cuentas abiertas.',
        tip: 'Facilita el cálculo del porcentaje correspondiente al personal de sala, cocina y barra.',
      },
    ],
  },
];
