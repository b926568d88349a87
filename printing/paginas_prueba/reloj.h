#pragma once
// The machine's local clock as the test pages print it. AM and PM are
// written here, not by strftime, whose %p follows the locale.
#include <ctime>
#include <string>

namespace tarvo {

// Now, in the machine's zone (localtime_r: the process's TZ is never touched).
std::tm horaLocal();

// "dd/mm/yyyy hh:mm:ss AM", 12-hour clock (12 at noon and midnight).
std::string fechaHora12(const std::tm& t);

// "dd/mm/yyyy HH:MM:SS", 24-hour clock.
std::string fechaHora24(const std::tm& t);

}  // namespace tarvo
