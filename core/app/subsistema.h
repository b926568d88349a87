#pragma once
// What each subsystem folder exports to the composition root: its name, the
// operations it binds for the page and the start of its tasks.
namespace tarvo {

class App;
class Tareas;
namespace puente {
class RegistroOperaciones;
}

struct Subsistema {
  const char* nombre;
  void (*registrar)(puente::RegistroOperaciones& ops, App& app);
  // At start-up, with the database open; may be null.
  void (*iniciar)(App& app, Tareas& tareas);
};

}  // namespace tarvo
