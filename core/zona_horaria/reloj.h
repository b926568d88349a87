#pragma once
// The clocks tickets, kitchen orders, reports and test pages print. AM and
// PM are written here, not by strftime, whose %p follows the locale.
#include <date/tz.h>

#include <ctime>
#include <string>

namespace tarvo {

// Now, in the machine's zone (localtime_r: the process's TZ is never touched).
std::tm horaLocal();

// Now in the named zone when the zone database knows the name exactly, else
// the machine's local time (no fallback table here).
std::tm horaEnZonaDeBase(const std::string& zona);

// A wall-clock time as its broken-down fields.
std::tm aTm(date::local_seconds t);

// "dd/mm/yyyy hh:mm:ss AM", 12-hour clock (12 at noon and midnight).
std::string fechaHora12(const std::tm& t);

// "dd/mm/yyyy HH:MM:SS", 24-hour clock.
std::string fechaHora24(const std::tm& t);

}  // namespace tarvo
