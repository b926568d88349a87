/*
 * Translates errno values into short Spanish texts, and falls back to the bare number for codes
 * without a text.
 */
#include "platform/error_sistema.h"

#include <cerrno>

namespace tarvo {

// The code comes as an argument, so callers can save errno before cleanup calls overwrite it.
std::string textoErrno(int e) {
  switch (e) {
    case ENOENT: return "no existe el archivo o la carpeta";
    case EACCES:
    case EPERM: return "permiso denegado";
    case ENOSPC: return "no queda espacio en el disco";
    case EDQUOT: return "se superó la cuota de disco";
    case EROFS: return "el disco es de solo lectura";
    case EISDIR: return "es una carpeta, no un archivo";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EEXIST: return "ya existe";
    case EBUSY: return "el archivo está en uso";
    case ETXTBSY: return "el archivo está en uso por un programa";
    case EMFILE:
    case ENFILE: return "demasiados archivos abiertos";
    case ENAMETOOLONG: return "la ruta es demasiado larga";
    case ELOOP: return "demasiados enlaces simbólicos en la ruta";
    case EIO: return "error de lectura o escritura en el disco";
    case ENOMEM: return "sin memoria";
    case EINVAL: return "valor inválido";
    case EXDEV: return "origen y destino están en discos distintos";
    case ENOTEMPTY: return "la carpeta no está vacía";
    // On Linux EWOULDBLOCK has the same value; a case label for it would not compile.
    case EAGAIN: return "recurso ocupado, inténtalo de nuevo";
    case EINTR: return "operación interrumpida";
    // Keeps the cause traceable: code 111 gives "error del sistema 111".
    default: return "error del sistema " + std::to_string(e);
  }
}

}  // namespace tarvo
