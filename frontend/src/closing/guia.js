// The guided tour of the closing, receivables and tips views: each area's
// invitation and steps. Selector lists are tried left to right; later entries
// are fallbacks for screens that do not carry `data-tour` marks.

export const MODULOS_GUIA = [
  {
    id: 'cierres',
    name: 'Finalizar Día y Cierre Z',
    badge: 'Cierres',
    description: 'Lectura X, Cierre Z definitivo e historial de informes con reimpresión.',
    steps: [
      {
        id: 'cierres-moneda',
        targetSelector: '[data-tour="cierres-moneda"]',
        title: 'Moneda del Cierre',
        instruction: 'Elige si el reporte se emite en dólares, en bolívares o en ambas monedas.',
        tip: 'Se inicia con la moneda configurada para tus recibos.',
      },
      {
        id: 'cierres-x',
        targetSelector: '[data-tour="cierres-x"]',
        title: 'Reporte X',
        instruction: 'Imprime una lectura parcial del turno sin cerrar la caja.',
        tip: 'Puedes imprimir tantos reportes X como necesites: no cambian nada.',
      },
      {
        id: 'cierres-z',
        targetSelector: '[data-tour="cierres-z"]',
        title: 'Cierre Z',
        instruction: 'Confirma el corte definitivo del día: se guarda y el siguiente periodo empieza vacío.',
        tip: 'El Cierre Z queda guardado aunque la impresora no responda.',
      },
      {
        id: 'cierres-historial',
        targetSelector: '[data-tour="cierres-historial"]',
        title: 'Historial de Informes',
        instruction: 'Consulta los Cierres Z anteriores y reimprime cualquiera de ellos.',
        tip: 'Cada informe guarda su desglose por método de pago.',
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
        id: 'propinas-cabecera',
        targetSelector: '[data-tour="propinas-titulo"], h2',
        title: 'Caja, período y alcance',
        instruction: 'Elige "Esta Caja" o "Todas las cajas" de la sede y el período: Hoy, Ayer, Semana, Este mes o un rango.',
        tip: 'Con "Mi Caja" ves solo las propinas que cobraste tú.',
      },
      {
        id: 'propinas-resumen',
        targetSelector: '[data-tour="propinas-tarjetas"], div[class*="grid"]',
        title: 'Resumen de Propinas Acumuladas',
        instruction: 'El total, lo que está en la gaveta en efectivo y lo que entró por tarjeta o transferencia.',
        tip: 'Facilita el cálculo del porcentaje correspondiente al personal de sala, cocina y barra.',
      },
      {
        id: 'propinas-detalle',
        targetSelector: '[data-tour="propinas-tabla"], table',
        title: 'Detalle por Factura',
        instruction: 'Cada venta con propina, con sus métodos de pago; abre su detalle o corrige su propina desde aquí.',
        tip: 'Busca por ticket, cliente, cajero o mesero sin preocuparte por los acentos.',
      },
    ],
  },
];
