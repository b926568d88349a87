// The program's version, set by the page's build from the project's CMake
// version (frontend/versionPrograma.js).
/* global __VERSION_PROGRAMA__ */
export const VERSION_PROGRAMA = __VERSION_PROGRAMA__;
