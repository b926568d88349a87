/*
 * Plants one company, one branch and one manager, then the manager's sign-in. The ids in
 * `DatosDemo` tie them together: the branch and the profile carry the company's id, and the
 * account carries the profile's.
 */
#include "tools/nube_local/semilla_demo.h"

namespace tarvo::nube_local {

void sembrarDemo(NubeLocal& nube, const DatosDemo& d) {
  nube.insertar("empresas", Json{{"id", d.empresa_id}, {"nombre", "Empresa Demo"}, {"rif", "J-00000000-0"}});
  // Without a `codigo_terminal` here, `pos_obtener_comandas_pendientes` answers [] for this
  // branch.
  nube.insertar("sedes", Json{{"id", d.sede_id}, {"empresa_id", d.empresa_id}, {"nombre_sede", "Sede Principal"}});
  nube.insertar("perfiles", Json{{"id", d.usuario_id},
                                 {"empresa_id", d.empresa_id},
                                 {"sede_id", d.sede_id},
                                 {"nombre_completo", "Gerente Demo"},
                                 {"email", d.correo},
                                 {"rol", "GERENTE"},
                                 {"estado_activo", true},
                                 {"pin_seguridad", d.pin}});
  nube.agregarUsuario(d.correo, d.contrasena, d.usuario_id);
}

}  // namespace tarvo::nube_local
