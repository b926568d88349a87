/*
 * Checks one moment printed on the 12-hour and 24-hour clocks, at the hours where they are easily
 * confused: 0 is 12 AM, 12 is 12 PM and 13 is 01 PM.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/zona_horaria/reloj.h"

namespace tarvo {
namespace {

TEST(Reloj, DoceHorasConAmPm) {
  struct {
    int h, m, s;
    const char* doce;
    const char* veinticuatro;
  } casos[] = {
      {0, 5, 9, "01/12/2026 12:05:09 AM", "01/12/2026 00:05:09"},
      {11, 59, 59, "01/12/2026 11:59:59 AM", "01/12/2026 11:59:59"},
      {12, 0, 0, "01/12/2026 12:00:00 PM", "01/12/2026 12:00:00"},
      {13, 30, 1, "01/12/2026 01:30:01 PM", "01/12/2026 13:30:01"},
      {23, 0, 0, "01/12/2026 11:00:00 PM", "01/12/2026 23:00:00"},
  };
  for (const auto& c : casos) {
    std::tm t{};
    // std::tm counts months from 0 and years from 1900: 11 and 126 are December 2026.
    t.tm_mday = 1;
    t.tm_mon = 11;
    t.tm_year = 126;
    t.tm_hour = c.h;
    t.tm_min = c.m;
    t.tm_sec = c.s;
    EXPECT_EQ(fechaHora12(t), c.doce);
    EXPECT_EQ(fechaHora24(t), c.veinticuatro);
  }
}

}  // namespace
}  // namespace tarvo
