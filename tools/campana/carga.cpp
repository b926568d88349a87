/*
 * Drives the tills with a random mix of sales, voids, open accounts, debt payments and shift
 * counts. Each client runs on its own thread with its own generator, picks an operation, sends it
 * through its till's bridge and records the outcome in the shared register. What the till
 * acknowledged is recorded as done; an unanswered change to a recorded sale or account marks it
 * uncertain, which keeps it out of later picks. The register's lock is held to choose and to
 * record, not during a call.
 */
#include "carga.h"

#include <cmath>
#include <fmt/format.h>
#include <thread>

#include "azar.h"

namespace campana {

using nlohmann::json;

// To the cent, so that sums of doubles do not drift: 8.249999 becomes 8.25.
double redondear(double v) { return std::round(v * 100.0) / 100.0; }

// What is still owed: a total of 10.00 with 4.00 paid at the sale and 2.50 later leaves 3.50.
double Venta::saldo() const {
  double s = total;
  for (const auto& p : pagos) s -= p.monto;
  for (const auto& p : abonos) s -= p.monto;
  return redondear(s);
}

// Nobody waits for the till to go down, so nothing is notified.
void Disponibilidad::caida() {
  std::lock_guard g(m_);
  arriba_ = false;
}

void Disponibilidad::lista() {
  {
    std::lock_guard g(m_);
    arriba_ = true;
  }
  // Notified after the lock is released, so that the woken clients need not wait for it again.
  cv_.notify_all();
}

void Disponibilidad::esperar() {
  std::unique_lock g(m_);
  // The condition is checked first, so it returns at once when the till is up, and again after
  // each wakeup, so a spurious one does not let a client through.
  cv_.wait(g, [this] { return arriba_; });
}

namespace {

const std::vector<std::string> kMetodos = {"Efectivo USD", "Pago Móvil", "Zelle", "Punto de Venta"};

// What the clients share. The settings, tills and register are references, so the caller must keep
// them alive as long as the load. The counters are atomic because they are raised outside the
// register's lock.
struct Compartido {
  const AjustesCarga& a;
  const std::vector<Terminal>& cajas;
  Registro& reg;
  std::function<void(int)> alOperar;
  std::atomic<int> hechas{0};
  std::atomic<int> ventas{0};
  std::atomic<int> cuadres{0};
};

class Cliente {
 public:
  // Each client gets its own seed, and tills are dealt in turn: with two tills, clients 0 and 2
  // use the first and 1 and 3 the second. The list of tills must not be empty.
  Cliente(Compartido& c, int k)
      : c_(c), k_(k), az_(c.a.semilla * 7919 + static_cast<uint64_t>(k)),
        numCaja_(k % static_cast<int>(c.cajas.size())), caja_(c.cajas[static_cast<size_t>(numCaja_)]) {}

  void correr(int cuantas) {
    for (int i = 0; i < cuantas; ++i) {
      operar();
      // The increment gives each operation a number of its own across the clients. The callback
      // runs on this client's thread, so while it works the other clients carry on.
      c_.alOperar(++c_.hechas);
    }
  }

  // A filter is left as soon as no sale fits it; the next one is still tried.
  void abonarTarde(int n, const std::vector<Carga::FiltroVentas>& filtros) {
    for (const auto& f : filtros)
      for (int i = 0; i < n && abonar(f); ++i) {
      }
  }

 private:
  // One bridge call, counted; `acuse` tells what the till said.
  Llamada llamar(const std::string& op, const json& args) {
    // Waits before the call, and locks the register only after it, so that clients call in
    // parallel. Callers must not hold the register's lock here.
    caja_.disp->esperar();
    Llamada l = caja_.puente->llamar(op, args);
    std::lock_guard g(c_.reg.m);
    ++c_.reg.operaciones;
    if (l.acuse) ++c_.reg.acusadas;
    else if (l.sinRespuesta) ++c_.reg.sinAcuse;
    else {
      ++c_.reg.rechazadas;
      // Only the first 20 refusals are kept, each error cut to 300 characters; the counter above
      // still counts them all.
      if (c_.reg.rechazos.size() < 20) c_.reg.rechazos.push_back(op + ": " + l.error.substr(0, 300));
    }
    return l;
  }

  // Products must not be empty, since the pick takes a remainder by their number. The price is
  // copied into the line, so the total follows from the lines alone.
  std::vector<Linea> lineas(int desde, int hasta) {
    std::vector<Linea> v;
    const int n = az_.entre(desde, hasta);
    for (int i = 0; i < n; ++i) {
      const auto& p = az_.uno(c_.a.productos);
      v.push_back({p.id, p.nombre, static_cast<double>(az_.entre(1, 3)), p.precio});
    }
    return v;
  }

  static double totalDe(const std::vector<Linea>& v) {
    double t = 0;
    for (const auto& l : v) t += l.cantidad * l.precio;
    return redondear(t);
  }

  static json aJson(const std::vector<Linea>& v) {
    json j = json::array();
    for (const auto& l : v)
      j.push_back({{"producto_id", l.producto},
                   {"nombre", l.nombre},
                   {"cantidad", l.cantidad},
                   {"precio_unitario", l.precio},
                   {"descuento", 0},
                   {"impreso_cocina", false},
                   {"comentario", ""}});
    return j;
  }

  static json aJson(const std::vector<PagoHecho>& v) {
    json j = json::array();
    for (const auto& p : v)
      j.push_back({{"tipo_pago", p.tipo}, {"monto", p.monto}, {"referencia", p.referencia}, {"verificado", true}});
    return j;
  }

  // Cash carries no reference. The others join seed, client and a counter, as in C1-0-1, so no two
  // clients of a run produce the same one.
  std::string referencia(const std::string& metodo) {
    if (metodo == "Efectivo USD") return "";
    return fmt::format("C{}-{}-{}", c_.a.semilla, k_, ++refs_);
  }

  // `monto` split into `n` payments, each at least a cent.
  std::vector<PagoHecho> pagos(double monto, int n) {
    std::vector<PagoHecho> v;
    // Works in whole cents so that the parts add up exactly. For 10.00 in three: 1000 / 3 = 333,
    // plus a shift of 10, gives 343; 657 / 2 = 328, less 5, gives 323; the last takes the
    // remaining 334.
    long centavos = std::lround(monto * 100);
    // Never more payments than cents: 0.02 asked in three becomes two.
    n = static_cast<int>(std::min<long>(n, std::max<long>(1, centavos)));
    for (int i = 0; i < n; ++i) {
      long parte = i + 1 == n ? centavos : std::max<long>(1, centavos / (n - i) + az_.entre(-30, 30));
      // Leaves at least one cent for each payment still to come.
      parte = std::min(parte, centavos - (n - i - 1));
      centavos -= parte;
      const std::string metodo = az_.uno(kMetodos);
      v.push_back({metodo, parte / 100.0, referencia(metodo)});
    }
    return v;
  }

  // One draw picks the operation by bands: 5 % voids, 12 % new accounts, 6 % rounds, 10 % charges,
  // 7 % debt payments, then the share for other tills' tables. An operation with nothing to act on
  // returns false, and the lower bounds keep the draw out of the later bands, so it ends as a
  // sale: 0.20 with no open account sells.
  void operar() {
    const double x = az_.real();
    if (x < 0.05 && anular()) return;
    if (x < 0.17 && x >= 0.05 && nuevaCuenta()) return;
    if (x < 0.23 && x >= 0.17 && ronda()) return;
    if (x < 0.33 && x >= 0.23 && cobrarCuenta()) return;
    if (x < 0.40 && x >= 0.33 && abonar()) return;
    if (x < 0.40 + c_.a.mesasAjenas && x >= 0.40 && mesaAjena()) return;
    vender(az_.prob(c_.a.credito));
  }

  enum class Fin { Acusada, SinRespuesta, Rechazada };

  // A finished sale, by FinalizarVenta; `cuenta` charges an open account.
  Fin finalizar(Venta v, const Cuenta* cuenta) {
    const json args = {cuenta ? cuenta->id : "",
                       c_.a.sede,
                       c_.a.usuario,
                       v.credito ? c_.a.clienteCredito : "",
                       v.credito ? c_.a.nombreCredito : (cuenta ? cuenta->mesa : ""),
                       v.credito ? c_.a.cedulaCredito : "",
                       "",
                       "",
                       aJson(v.lineas),
                       aJson(v.pagos),
                       v.total,
                       redondear(v.total - v.saldo()),
                       50.0,
                       0,
                       0};
    const Llamada l = llamar("FinalizarVenta", args);
    if (l.sinRespuesta) return Fin::SinRespuesta;
    if (!l.acuse || !l.resultado.is_string()) return Fin::Rechazada;
    v.id = l.resultado.get<std::string>();
    {
      std::lock_guard g(c_.reg.m);
      // The index is taken before the append, under the same lock, so it is the place the sale
      // gets. Indices stay valid as the vector grows, where pointers would not.
      mias_.push_back(c_.reg.ventas.size());
      c_.reg.ventas.push_back(std::move(v));
    }
    const int n = ++c_.ventas;
    // The shared counter gives each number to one client, so each multiple triggers a single
    // count. Zero or less turns counts off.
    if (c_.a.cuadreCada > 0 && n % c_.a.cuadreCada == 0) contarTurno();
    return Fin::Acusada;
  }

  void vender(bool credito) {
    Venta v;
    v.lineas = lineas(2, 5);
    v.total = totalDe(v.lineas);
    v.credito = credito;
    // A credit sale pays 20 to 80 % now: a total of 10.00 with a draw of 0.5 pays 5.00, and the
    // rest is left for abonar.
    const double pagado = credito ? redondear(v.total * (0.2 + 0.6 * az_.real())) : v.total;
    v.pagos = pagos(pagado, az_.entre(1, 3));
    finalizar(std::move(v), nullptr);
  }

  bool anular() {
    size_t i = SIZE_MAX;
    std::string id;
    {
      std::lock_guard g(c_.reg.m);
      std::vector<size_t> candidatas;
      for (size_t j : mias_) {
        const auto& v = c_.reg.ventas[j];
        // Sales with later payments, certain or not, are left alone, as are those already voided
        // or perhaps voided.
        if (!v.anulada && !v.anulacionIncierta && v.abonos.empty() && v.abonosInciertos == 0) candidatas.push_back(j);
      }
      if (candidatas.empty()) return false;
      i = az_.uno(candidatas);
      id = c_.reg.ventas[i].id;
    }
    const Llamada l = llamar("AnularComanda", json{id, c_.a.usuario, c_.a.pinGerente + ":::Anulación de campaña"});
    std::lock_guard g(c_.reg.m);
    // The index still names the same sale after the unlocked call, and no other client changes it,
    // since each acts only on its own. A refusal leaves it eligible.
    if (l.acuse) c_.reg.ventas[i].anulada = true;
    else if (l.sinRespuesta) c_.reg.ventas[i].anulacionIncierta = true;
    return true;
  }

  // On one of this client's owed sales (only those `admitida` lets, when given).
  bool abonar(const std::function<bool(const std::string&)>& admitida = {}) {
    size_t i = SIZE_MAX;
    std::string id;
    double saldo = 0;
    {
      std::lock_guard g(c_.reg.m);
      std::vector<size_t> candidatas;
      for (size_t j : mias_) {
        // An unanswered payment makes the balance unknown, so the sale takes no more. The filter
        // runs under the register's lock and must not take it.
        const auto& v = c_.reg.ventas[j];
        if (v.credito && !v.anulada && !v.anulacionIncierta && v.abonosInciertos == 0 && v.saldo() >= 0.02 &&
            (!admitida || admitida(v.id)))
          candidatas.push_back(j);
      }
      if (candidatas.empty()) return false;
      // Often the customer pays part at once, while the sale may still be on its way.
      i = az_.prob(0.5) ? candidatas.back() : az_.uno(candidatas);
      id = c_.reg.ventas[i].id;
      saldo = c_.reg.ventas[i].saldo();
    }
    // Three times in ten the whole balance, otherwise 20 to 70 % of it and at least a cent: 10.00
    // with a draw of 0.4 pays 4.00.
    const double monto = az_.prob(0.3) ? saldo : redondear(std::max(0.01, saldo * (0.2 + 0.5 * az_.real())));
    const std::string metodo = az_.uno(kMetodos);
    const PagoHecho p{metodo, monto, referencia(metodo)};
    const Llamada l = llamar("RegistrarPagoDeuda", json{id, monto, metodo, p.referencia, false});
    std::lock_guard g(c_.reg.m);
    if (l.acuse) c_.reg.ventas[i].abonos.push_back(p);
    else if (l.sinRespuesta) ++c_.reg.ventas[i].abonosInciertos;
    return true;
  }

  // Saves `c` (new when its id is empty); false when unanswered.
  bool guardarCuenta(Cuenta& c) {
    const json args = {c.id, c_.a.sede, c_.a.usuario, "", c.mesa, "", "", "", aJson(c.lineas), c.total, 0};
    const Llamada l = llamar("GuardarComandaSinImprimir", args);
    // The till's id goes back into the account, so the next save updates it instead of opening
    // another. A refusal also returns false.
    if (l.acuse && l.resultado.is_string()) c.id = l.resultado.get<std::string>();
    return l.acuse;
  }

  // Opens an account on `mesa` at this client's till.
  void abrirCuenta(std::string mesa) {
    Cuenta c;
    c.mesa = std::move(mesa);
    c.caja = numCaja_;
    c.lineas = lineas(1, 3);
    c.total = totalDe(c.lineas);
    if (!guardarCuenta(c) || c.id.empty()) return;
    std::lock_guard g(c_.reg.m);
    cuentas_.push_back(c_.reg.cuentas.size());
    c_.reg.cuentas.push_back(std::move(c));
  }

  bool nuevaCuenta() {
    // Client and counter make the table name unique: client 2's first is Mesa C2-1.
    abrirCuenta(fmt::format("Mesa C{}-{}", k_, ++mesas_));
    return true;
  }

  // A table another till has open, typed again here: the cloud keeps one
  // open account per table, so one of the two is refused there.
  bool mesaAjena() {
    std::string mesa;
    {
      std::lock_guard g(c_.reg.m);
      std::vector<size_t> candidatas;
      // Searches every client's accounts, not just its own. With a single till none qualifies, and
      // the operation becomes a sale.
      for (size_t j = 0; j < c_.reg.cuentas.size(); ++j)
        if (c_.reg.cuentas[j].estado == Cuenta::Estado::Abierta && c_.reg.cuentas[j].caja != numCaja_)
          candidatas.push_back(j);
      if (candidatas.empty()) return false;
      mesa = c_.reg.cuentas[az_.uno(candidatas)].mesa;
    }
    abrirCuenta(std::move(mesa));
    return true;
  }

  // An open account of this client, copied, and its place.
  bool abierta(size_t& i, Cuenta& c) {
    std::lock_guard g(c_.reg.m);
    std::vector<size_t> candidatas;
    for (size_t j : cuentas_)
      if (c_.reg.cuentas[j].estado == Cuenta::Estado::Abierta) candidatas.push_back(j);
    if (candidatas.empty()) return false;
    i = az_.uno(candidatas);
    // A copy, so that changes reach the register only once the till has acknowledged them.
    c = c_.reg.cuentas[i];
    return true;
  }

  bool ronda() {
    size_t i = 0;
    Cuenta c;
    if (!abierta(i, c)) return false;
    // The account is sent whole, old lines and new, with its total computed again.
    for (auto& l : lineas(1, 2)) c.lineas.push_back(std::move(l));
    c.total = totalDe(c.lineas);
    const bool acuse = guardarCuenta(c);
    std::lock_guard g(c_.reg.m);
    // Unanswered: the account holds either round; it is no longer checked.
    if (acuse) c_.reg.cuentas[i] = c;
    else c_.reg.cuentas[i].estado = Cuenta::Estado::Incierta;
    return true;
  }

  bool cobrarCuenta() {
    size_t i = 0;
    Cuenta c;
    if (!abierta(i, c)) return false;
    // Often a last round and the bill at once, while that round's live
    // copy may still be on its way to the cloud.
    if (az_.prob(0.3)) {
      for (auto& l : lineas(1, 1)) c.lineas.push_back(std::move(l));
      c.total = totalDe(c.lineas);
      const bool acuse = guardarCuenta(c);
      std::lock_guard g(c_.reg.m);
      // Without a confirmed round the amount to charge is unknown, so the bill is not attempted.
      if (!acuse) {
        c_.reg.cuentas[i].estado = Cuenta::Estado::Incierta;
        return true;
      }
      c_.reg.cuentas[i] = c;
    }
    Venta v;
    v.cuenta = c.id;
    v.lineas = c.lineas;
    v.total = c.total;
    v.pagos = pagos(v.total, az_.entre(1, 3));
    const Fin f = finalizar(std::move(v), &c);
    std::lock_guard g(c_.reg.m);
    auto& r = c_.reg.cuentas[i];
    // After a refusal the account stays open and can be picked again.
    if (f == Fin::Acusada) r.estado = Cuenta::Estado::Cobrada;
    else if (f == Fin::SinRespuesta) r.estado = Cuenta::Estado::Incierta;
    return true;
  }

  void contarTurno() {
    Cuadre q;
    q.numero = ++c_.cuadres;
    // The number makes each count's amounts distinct: the first has 1001 in cash and 101 by the
    // other method, 1102 in all.
    q.efectivoUsd = 1000 + q.numero;
    q.lineas = {{"Efectivo USD", q.efectivoUsd, fmt::format("T{}-{}-1", c_.a.semilla, q.numero)},
                {"Pago Móvil", 100.0 + q.numero, fmt::format("T{}-{}-2", c_.a.semilla, q.numero)}};
    json trans = json::array();
    for (const auto& l : q.lineas)
      trans.push_back({{"metodo", l.tipo}, {"banco", l.tipo == "Efectivo USD" ? "Caja Principal" : "Banco de Venezuela"},
                       {"referencia", l.referencia}, {"monto", l.monto}, {"moneda", "USD"}});
    const double fisico = q.lineas[0].monto + q.lineas[1].monto;
    const json args = {nullptr, 50.0, trans, fisico, fisico, fisico, 0.0, q.efectivoUsd, 0.0, q.lineas[1].monto, 0.0};
    const Llamada l = llamar("GuardarCuadreDetallado", args);
    if (!l.acuse) return;
    std::lock_guard g(c_.reg.m);
    c_.reg.cuadres.push_back(std::move(q));
  }

  Compartido& c_;
  int k_;
  Azar az_;
  int numCaja_;
  Terminal caja_;
  int refs_ = 0, mesas_ = 0;
  std::vector<size_t> mias_, cuentas_;
};

}  // namespace

struct Carga::Estado {
  // The clients hold a reference to the shared part, so it is declared before them and outlives
  // them.
  Estado(const AjustesCarga& a, const std::vector<Terminal>& cajas, Registro& reg) : c{a, cajas, reg, {}} {}
  Compartido c;
  std::vector<std::unique_ptr<Cliente>> clientes;
};

Carga::Carga(const AjustesCarga& a, const std::vector<Terminal>& cajas, Registro& reg)
    : e_(std::make_unique<Estado>(a, cajas, reg)) {
  for (int k = 0; k < a.clientes; ++k) e_->clientes.push_back(std::make_unique<Cliente>(e_->c, k));
}

// Defined here, where Estado is complete, as unique_ptr needs to destroy it.
Carga::~Carga() = default;

namespace {

// One thread per client, so a client's generator, counters and indices need no lock. Joining
// before returning keeps the captured references valid.
void enParalelo(const std::vector<std::unique_ptr<Cliente>>& clientes, const std::function<void(Cliente&, int)>& f) {
  std::vector<std::thread> hilos;
  for (size_t k = 0; k < clientes.size(); ++k)
    hilos.emplace_back([&f, &c = *clientes[k], k] { f(c, static_cast<int>(k)); });
  for (auto& h : hilos) h.join();
}

}  // namespace

void Carga::ejecutar(const std::function<void(int)>& alOperar) {
  e_->c.alOperar = alOperar;
  const AjustesCarga& a = e_->c.a;
  enParalelo(e_->clientes, [&a](Cliente& c, int k) {
    // The remainder goes to the first clients: 302 operations among 4 give 76, 76, 75 and 75.
    c.correr(a.operaciones / a.clientes + (k < a.operaciones % a.clientes ? 1 : 0));
  });
}

void Carga::abonarTarde(int n, const std::vector<FiltroVentas>& filtros) {
  // The clients go on from the generators and sales the load left them.
  enParalelo(e_->clientes, [n, &filtros](Cliente& c, int) { c.abonarTarde(n, filtros); });
}

}  // namespace campana
