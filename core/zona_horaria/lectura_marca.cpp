/*
 * Parses a timestamp in one pass from left to right, with a small cursor over the text. leerMarca
 * reads date, time, fraction and offset in that order, and may finish early where the text ends
 * after a complete form. The fields come out as written: the offset is stored beside the time, not
 * applied to it.
 */
#include "core/zona_horaria/lectura_marca.h"

namespace tarvo {

namespace {

using namespace std::chrono;

class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}

  bool fin() const { return i_ == s_.size(); }
  bool ve(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool esDigito() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }

  bool tomar(char c) {
    if (!ve(c)) return false;
    ++i_;
    return true;
  }
  // Exactly n digits.
  bool numero(int n, int& v) {
    // Digits read before a failure stay consumed, so a caller must give up or go on from a copy
    // made earlier.
    v = 0;
    for (int k = 0; k < n; ++k) {
      if (!esDigito()) return false;
      v = v * 10 + (s_[i_++] - '0');
    }
    return true;
  }
  char siguiente() { return fin() ? '\0' : s_[i_++]; }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

// "hh:mm" or "hhmm" after the sign.
std::optional<seconds> leerOffset(Cursor& c, int signo, bool conDosPuntos) {
  int hh, mm;
  if (!c.numero(2, hh)) return std::nullopt;
  if (conDosPuntos && !c.tomar(':')) return std::nullopt;
  if (!c.numero(2, mm) || !c.fin() || hh > 23 || mm > 59) return std::nullopt;
  // "-04:30" gives -1 * (4 h + 30 min) = -16200 s; the sign covers the minutes too.
  return signo * (hours(hh) + minutes(mm));
}

std::optional<seconds> leerOffsetConSigno(Cursor& c, bool conDosPuntos) {
  char signo = c.siguiente();
  if (signo != '+' && signo != '-') return std::nullopt;
  return leerOffset(c, signo == '-' ? -1 : 1, conDosPuntos);
}

}  // namespace

std::optional<MarcaLeida> leerMarca(std::string_view s) {
  Cursor c(s);
  int y, mo, d;
  if (!c.numero(4, y) || !c.tomar('-') || !c.numero(2, mo) || !c.tomar('-') || !c.numero(2, d)) return std::nullopt;
  date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)}, date::day{static_cast<unsigned>(d)}};
  // Refuses days the calendar lacks, such as 2023-02-29, which pass the digit counts.
  if (!ymd.ok()) return std::nullopt;
  MarcaLeida r{MarcaLeida::Tipo::SoloFecha, date::local_days{ymd}};
  if (c.fin()) return r;

  const char sep = c.siguiente();
  if (sep != 'T' && sep != ' ') return std::nullopt;
  int hh, mi;
  if (!c.numero(2, hh) || !c.tomar(':') || !c.numero(2, mi) || hh > 23 || mi > 59) return std::nullopt;
  r.hora = hours(hh) + minutes(mi);
  r.tipo = MarcaLeida::Tipo::SinOffset;
  if (c.fin()) {
    // Minutes without seconds only in SQLite's form, with a blank.
    if (sep == ' ') return r;
    return std::nullopt;
  }

  int ss;
  if (!c.tomar(':') || !c.numero(2, ss) || ss > 59) return std::nullopt;
  r.hora += seconds(ss);
  if (c.tomar('.')) {
    int64_t frac = 0;
    int cifras = 0;
    // A tenth digit is left unread; it then matches no offset form and the whole stamp is refused.
    while (c.esDigito() && cifras < 9) {
      int v;
      c.numero(1, v);
      frac = frac * 10 + v;
      ++cifras;
    }
    if (cifras == 0) return std::nullopt;
    // Pads to nine digits to get nanoseconds: ".25" is 25 with two digits, and seven more zeros
    // make 250000000.
    for (int k = cifras; k < 9; ++k) frac *= 10;
    r.fraccion = nanoseconds(frac);
  }
  if (c.fin()) return r;

  std::optional<seconds> offset;
  if (c.tomar('Z')) {
    // Text after the Z leaves the offset unset, which refuses the stamp below.
    if (c.fin()) offset = seconds(0);
  } else if (c.ve('+') || c.ve('-')) {
    // Probe for the colon form first, on a copy of the cursor.
    Cursor conDosPuntos = c;
    offset = leerOffsetConSigno(conDosPuntos, true);
    // The failed probe moved only its copy, so c still stands on the sign and "-0400" is read from
    // its start.
    if (!offset) offset = leerOffsetConSigno(c, false);
  } else if (sep == ' ' && c.tomar(' ')) {
    offset = leerOffsetConSigno(c, false);
  }
  if (!offset) return std::nullopt;
  r.tipo = MarcaLeida::Tipo::ConOffset;
  r.offset = *offset;
  return r;
}

}  // namespace tarvo
