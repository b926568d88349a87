// The areas of the main screen and the steps of each one's guided tour.
// Selector lists are tried left to right; later entries are fallbacks for
// screens that do not carry `data-tour` marks.

export const MODULOS = [
  {
    id: 'catalogo',
    name: 'Punto de Venta',
    badge: 'Caja',
    description: 'Búsqueda ágil con láser, catálogo táctil y cobro multimoneda en dólares y bolívares.',
    steps: [
      {
        id: 'cat-search',
        targetSelector: '[data-tour="pos-buscador"], input[placeholder*="buscar" i]',
        title: 'Buscador y Escáner Láser (F3)',
        instruction: 'Pulsa F3 para buscar por nombre o escanea con pistola de código de barras directamente sin tocar la pantalla.',
        tip: 'Presiona la tecla ESC para limpiar el buscador y volver al menú principal.',
      },
      {
        id: 'cat-grid',
        targetSelector: '[data-tour="pos-grid-productos"], [data-tour="pos-categorias"]',
        title: 'Catálogo Táctil y Modificadores',
        instruction: 'Toca cualquier producto para añadirlo a la orden. Si tiene receta, se abrirán sus notas para cocina o barra.',
        tip: 'Usa las pestañas superiores de categorías para navegar rápido entre bebidas, platos o combos.',
      },
      {
        id: 'cat-carrito',
        targetSelector: '[data-tour="pos-carrito-panel"], [data-tour="pos-boton-cobrar"]',
        title: 'Orden y Cobro Multimoneda',
        instruction: 'Verifica los montos en USD ($) y Bolívares calculados según la tasa del día y pulsa "Cobrar".',
        tip: 'El módulo de cobro calcula el vuelto exacto al instante en divisas o bolívares.',
      },
    ],
  },
  {
    id: 'mesas',
    name: 'Salón y Mesas',
    badge: 'Mesas',
    description: 'Control de mesas activas, comandas enviadas por meseros y emisión de pre-cuentas.',
    steps: [
      {
        id: 'mesas-grid',
        targetSelector: 'div.grid:has(> div[class*="border"]), div:has(> h3:has-text("mesa")), [data-tour="pos-tab-mesas"]',
        title: 'Plano Visual de Mesas',
        instruction: 'Supervisa las cuentas abiertas en sala: su tiempo de consumo y las comandas en preparación.',
        tip: 'El color del marco te indica si la mesa acaba de pedir o lleva tiempo esperando.',
      },
      {
        id: 'mesas-precuenta',
        targetSelector: 'button:has(svg), button:has-text("Pre-cuenta"), [data-tour="pos-tab-mesas"]',
        title: 'Pre-cuenta y Traslado a Caja',
        instruction: 'Imprime el comprobante de pre-cuenta para entregar a la mesa y traslada la cuenta a caja para cobrar.',
        tip: 'Al registrar el cobro en caja, la mesa pasa a estado libre en tiempo real.',
      },
    ],
  },
  {
    id: 'cierres',
    name: 'Finalizar Día y Cierre Z',
    badge: 'Cierres',
    description: 'Arqueo de efectivo en gaveta, conciliación de datáfonos e impresión fiscal del Cierre Z.',
    steps: [
      {
        id: 'cierres-arqueo',
        targetSelector: 'form, input[type="number"], div:has(> h2), table',
        title: 'Declaración y Conteo de Efectivo',
        instruction: 'Introduce el dinero físico real en gaveta (billetes de $ y bolívares) para conciliar con el sistema.',
        tip: 'El sistema audita discrepancias entre el dinero ingresado y las ventas cobradas.',
      },
      {
        id: 'cierres-imprimir',
        targetSelector: 'button:has-text("Cierre"), button:has-text("Imprimir"), button.bg-red-600',
        title: 'Impresión de Cierre Z Oficial',
        instruction: 'Genera el ticket térmico definitivo de Cierre Z para archivar y subir el cuadre a la nube.',
        tip: 'Los datos del cierre se sincronizan automáticamente con la administración en Tarvo Web.',
      },
    ],
  },
  {
    id: 'historial',
    name: 'Historial de Ventas',
    badge: 'Historial',
    description: 'Auditoría de tickets emitidos, reimpresión para clientes y anulación con clave supervisor.',
    steps: [
      {
        id: 'hist-tabla',
        targetSelector: 'table, div[class*="overflow"]:has(table), div:has(input[placeholder*="buscar" i])',
        title: 'Registro de Ventas del Turno',
        instruction: 'Consulta cada recibo emitido en el día con su número de ticket, hora, cajero y forma de pago.',
        tip: 'Usa el buscador para localizar facturas por monto, cliente o identificador de ticket.',
      },
      {
        id: 'hist-acciones',
        targetSelector: 'button:has(svg.lucide-printer), button:has-text("Reimprimir"), tr:first-child button',
        title: 'Reimpresión y Anulaciones',
        instruction: 'Reimprime una copia del ticket térmico o anula una transacción errónea ingresando tu clave.',
        tip: 'Las anulaciones reincorporan de inmediato el producto al stock y descuentan el monto del arqueo.',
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
        targetSelector: 'div:has(h3), table, div[class*="grid"]',
        title: 'Resumen de Propinas Acumuladas',
        instruction: 'Verifica los montos de propinas recaudados en el turno a través de datáfonos o cuentas abiertas.',
        tip: 'Facilita el cálculo del porcentaje correspondiente al personal de sala, cocina y barra.',
      },
    ],
  },
  {
    id: 'impresoras',
    name: 'Hardware e Impresoras',
    badge: 'Hardware',
    description: 'Configuración de impresoras térmicas de tickets y estaciones automáticas de comandas.',
    steps: [
      {
        id: 'imp-sistema',
        targetSelector: 'button:has-text("Impresoras del Sistema"), div:has(> select)',
        title: 'Impresoras de Recibos y Créditos',
        instruction: 'Elige la impresora térmica conectada a este equipo para emitir tickets de cobro y comprobantes fiscales.',
        tip: 'Puedes configurar si usa papel de 80 mm o 58 mm y probar la conexión con el botón "Imprimir prueba".',
      },
      {
        id: 'imp-estaciones',
        targetSelector: 'button:has-text("Estaciones de Impresión"), button:has-text("Nueva Estación")',
        title: '¿Para qué sirven las Estaciones de Impresión?',
        instruction: 'Separan automáticamente las órdenes: los cócteles se imprimen en Barra y los platos calientes en Cocina o Parrilla.',
        tip: 'Evita que el personal deba trasladar papeles manualmente; cada estación recibe solo los productos de su área.',
      },
      {
        id: 'imp-kds-digital',
        targetSelector: 'button:has-text("Buscar pantallas"), div:has(> h3:has-text("Estaciones"))',
        title: 'Monitores Digitales KDS (Cero Papel)',
        instruction: 'Conecta teléfonos o tablets en cocina para recibir comandas en pantalla en vivo sin gastar papel térmico.',
        tip: 'Los meseros toman el pedido en su móvil y aparece al instante en la pantalla de cocina o barra.',
      },
    ],
  },
];

export const MODULO_POR_DEFECTO = 'catalogo';

export function moduloDe(id) {
  return MODULOS.find((m) => m.id === id) ?? MODULOS.find((m) => m.id === MODULO_POR_DEFECTO);
}

const CLAVE_VISTO = 'tarvo_pos_tour_seen_';

export function tourVisto(id) {
  try {
    return localStorage.getItem(CLAVE_VISTO + id) != null;
  } catch {
    return false;
  }
}

export function marcarTourVisto(id) {
  try {
    localStorage.setItem(CLAVE_VISTO + id, 'true');
  } catch { /* storage off: the invitation comes back next time */ }
}
