#pragma once
// The machine's local clock as the test pages print it. AM and PM are
// written here, not by strftime, whose %p follows the locale.
#include <date/date.h>

#include <ctime>
#include <string_view>
#include <string>

namespace tarvo {

// Now, in the machine's zone (localtime_r: the process's TZ is never touched).
std::tm horaLocal();

// A wall-clock time as the pages print it.
std::tm horaDeReloj(date::local_seconds t);

// Now in the zone of the time-zone database with exactly this name, else
// the machine's local time (no fallback table).
std::tm horaEnZonaOLocal(std::string_view zona);

// "dd/mm/yyyy hh:mm:ss AM", 12-hour clock (12 at noon and midnight).
std::string fechaHora12(const std::tm& t);

// "dd/mm/yyyy HH:MM:SS", 24-hour clock.
std::string fechaHora24(const std::tm& t);

}  // namespace tarvo
