#pragma once
// The Z reports' table in its full form. The schema gives a fresh database
// the full table; an older database or a restored backup may still hold the
// four first columns, and its rows of that form are marked 'turno' so they
// never count as Z reports.
namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}  // namespace tarvo

namespace tarvo::closing {

// Runs once per database handle of the App (a restore that replaces the
// handle runs it again); its statements' errors are ignored.
void asegurarTablaCierresCaja(App& app, bd::Enlace& c);
void asegurarTablaCierresCaja(App& app);

}  // namespace tarvo::closing
