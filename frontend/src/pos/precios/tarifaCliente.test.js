import { describe, expect, it, vi } from 'vitest';
import { guardarTarifaCliente, TEXTO_FALLO_TARIFA } from './tarifaCliente.js';

const listasPrecios = [
  { id: 'MAY', nombre: 'Mayorista', tipo_calculo: 'PORCENTAJE_DESCUENTO', porcentaje_modificador: 20, estado_activo: true },
];
const ana = { id: 'c1', nombre: 'Ana', lista_precio_id: '' };
const luis = { id: 'c2', nombre: 'Luis', lista_precio_id: '' };

function mostrador(extra = {}) {
  let estado = {
    catalogo: [{ producto_id: 'cafe', precio_venta: 10 }],
    listasPrecios,
    listaGlobalId: '',
    listaClienteId: '',
    clienteId: 'c1',
    carrito: [{ id: 'l1', producto_id: 'cafe', cantidad: 1, precio_unitario: 10, precio_custom: null }],
    sugerenciasClientes: [ana, luis],
    cacheClientes: { an: [ana], lu: [luis] },
    guardandoListaCliente: false,
    ...extra,
  };
  const avisos = [];
  const ocupado = [];
  return {
    get estado() { return estado; },
    avisos,
    ocupado,
    deps(puente) {
      return {
        puente,
        actualizar: (fn) => { estado = fn(estado); ocupado.push(estado.guardandoListaCliente); },
        mostrarAviso: (ok, msg) => avisos.push({ ok, msg }),
      };
    },
  };
}

describe('tarifa del cliente guardada desde el mostrador', () => {
  it.each([
    ['una lista cargada', 'MAY', 'Tarifa del cliente actualizada a "Mayorista"', 8],
    ['una lista que no está cargada', 'OTRA', 'Tarifa del cliente actualizada a "Tarifa personalizada"', 10],
    ['sin lista', '', 'Tarifa del cliente actualizada a "Precio Base"', 10],
  ])('%s', async (_, lista, texto, precio) => {
    const m = mostrador();
    const puente = { AsignarListaPrecioCliente: vi.fn().mockResolvedValue(null) };
    await expect(guardarTarifaCliente(m.estado, lista, m.deps(puente))).resolves.toBe(true);
    expect(puente.AsignarListaPrecioCliente).toHaveBeenCalledWith('c1', lista);
    expect(m.avisos).toEqual([{ ok: true, msg: texto }]);
    expect(m.estado.carrito[0].precio_unitario).toBe(precio);
    expect(m.estado.listaClienteId).toBe(lista);
    expect(m.estado.sugerenciasClientes).toEqual([{ ...ana, lista_precio_id: lista }, luis]);
    expect(m.estado.cacheClientes).toEqual({ an: [{ ...ana, lista_precio_id: lista }], lu: [luis] });
    expect(m.ocupado.at(-1)).toBe(false);
    expect(m.ocupado).toContain(true);
  });

  it.each([
    ['con el texto del error', new Error('Cliente no encontrado en la base de datos local.'), 'Cliente no encontrado en la base de datos local.'],
    ['un texto rechazado tal cual', 'sin conexión', 'sin conexión'],
    ['sin texto', new Error(''), TEXTO_FALLO_TARIFA],
    ['sin nada', undefined, TEXTO_FALLO_TARIFA],
  ])('falla %s', async (_, error, texto) => {
    const m = mostrador();
    const puente = { AsignarListaPrecioCliente: vi.fn().mockRejectedValue(error) };
    await expect(guardarTarifaCliente(m.estado, 'MAY', m.deps(puente))).resolves.toBe(false);
    expect(m.avisos).toEqual([{ ok: false, msg: texto }]);
    expect(m.estado.cacheClientes).toEqual({ an: [ana], lu: [luis] });
    expect(m.estado.sugerenciasClientes).toEqual([ana, luis]);
    expect(m.estado.guardandoListaCliente).toBe(false);
  });

  it('mientras guarda se ve ocupado', async () => {
    const m = mostrador();
    let terminar;
    const puente = { AsignarListaPrecioCliente: () => new Promise((r) => { terminar = r; }) };
    const hecho = guardarTarifaCliente(m.estado, 'MAY', m.deps(puente));
    expect(m.estado.guardandoListaCliente).toBe(true);
    terminar();
    await hecho;
    expect(m.estado.guardandoListaCliente).toBe(false);
  });

  it('sin cliente registrado solo reprecia', async () => {
    const m = mostrador({ clienteId: '' });
    const puente = { AsignarListaPrecioCliente: vi.fn() };
    await guardarTarifaCliente(m.estado, 'MAY', m.deps(puente));
    expect(puente.AsignarListaPrecioCliente).not.toHaveBeenCalled();
    expect(m.avisos).toEqual([]);
    expect(m.estado.carrito[0].precio_unitario).toBe(8);
  });

  it('sin listas cargadas no hace nada', async () => {
    const m = mostrador({ listasPrecios: [] });
    const antes = m.estado;
    const puente = { AsignarListaPrecioCliente: vi.fn() };
    await guardarTarifaCliente(m.estado, 'MAY', m.deps(puente));
    expect(puente.AsignarListaPrecioCliente).not.toHaveBeenCalled();
    expect(m.estado).toBe(antes);
  });
});
