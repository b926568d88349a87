#pragma once
// The cloud's answers to the pull's reads, decoded once before anything is
// written. An answer decodes as a whole or not at all: it must be a JSON list
// of objects whose known members have their JSON type. Unknown members are
// ignored; a missing member reads as null; null reads as "", 0 or false for
// plain members and as absent for optional ones.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::sync::bajada {

struct EmpresaNube {
  std::vector<std::string> metodos_pago;
  // The three maps of `catalogo_config`, by method name.
  std::map<std::string, std::string> metodos_sedes;
  std::map<std::string, bool> metodos_requiere_banco;
  std::map<std::string, std::string> metodos_canales;
  std::string zona_horaria;
  std::string moneda;
  std::string nombre_comercial;
  std::string rubro;
};

struct SedeNube {
  std::string modo_cierre;
};

struct CuentaBancariaNube {
  std::string id, sede_id, alias, canal, banco, cedula_rif, telefono, correo_o_identificador, titular;
  bool activo = false;
};

struct CategoriaNube {
  std::string id, nombre;
};

struct SupabaseProduct {
  std::string id;
  std::optional<std::string> id_pos;
  std::optional<std::string> categoria_id;
  std::string nombre;
  std::optional<std::string> codigo_barras;
  double precio_venta = 0;
  double costo = 0;
  bool precio_modificable = false;
  std::optional<bool> aplica_listas_precios;
  bool estado_activo = false;
  bool archivado = false;
  std::optional<std::vector<std::string>> notas_preparacion;
  std::optional<std::string> grupo_similar;
  std::optional<std::string> sede_id;
  std::optional<std::vector<std::string>> sedes_ids;
};

struct ProductoSedeNube {
  std::string id;
  std::optional<std::string> sede_id;
  std::optional<std::vector<std::string>> sedes_ids;
};

struct ClienteNube {
  std::string id, nombre;
  std::optional<std::string> rif_cedula, telefono, email, lista_precio_id;
};

struct PerfilNube {
  std::string id, nombre_completo;
  std::optional<std::string> pin_seguridad;
  std::string rol;
  std::optional<std::string> sede_id;
};

// The one profile the driver reads to learn the session's company.
struct PerfilResponse {
  std::string id, empresa_id;
};

struct SupabaseListaPrecio {
  std::string id, empresa_id, nombre, tipo_calculo;
  double porcentaje_modificador = 0;
  std::string moneda;
  std::optional<bool> estado_activo;
  std::optional<double> cantidad_minima;
  std::optional<std::string> fecha_creacion;
};

struct SupabaseProductoPrecio {
  std::string id, producto_id, lista_precio_id;
  double precio = 0;
  std::optional<double> cantidad_minima;
  std::optional<std::string> fecha_actualizacion;
};

// Each: the records of a whole answer, or nothing when it does not decode.
std::optional<std::vector<EmpresaNube>> decodificarEmpresas(std::string_view cuerpo);
std::optional<std::vector<SedeNube>> decodificarSedes(std::string_view cuerpo);
std::optional<std::vector<CuentaBancariaNube>> decodificarCuentas(std::string_view cuerpo);
std::optional<std::vector<CategoriaNube>> decodificarCategorias(std::string_view cuerpo);
std::optional<std::vector<SupabaseProduct>> decodificarProductos(std::string_view cuerpo);
std::optional<std::vector<ProductoSedeNube>> decodificarProductosSede(std::string_view cuerpo);
std::optional<std::vector<ClienteNube>> decodificarClientes(std::string_view cuerpo);
std::optional<std::vector<PerfilNube>> decodificarPerfiles(std::string_view cuerpo);
std::optional<std::vector<PerfilResponse>> decodificarPerfilesRespuesta(std::string_view cuerpo);
std::optional<std::vector<SupabaseListaPrecio>> decodificarListas(std::string_view cuerpo);
std::optional<std::vector<SupabaseProductoPrecio>> decodificarPrecios(std::string_view cuerpo);

}  // namespace tarvo::sync::bajada
