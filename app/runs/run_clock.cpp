/*
 * Supplies the time of a run, from the system or fixed at a given local moment.
 */
#include "app/runs/run_clock.h"

namespace trov::app {

namespace {

class SystemTimeClock : public Clock {
public:
    std::time_t Now() const override { return std::time(nullptr); }
};

}  // namespace

Clock::~Clock() = default;

const Clock& SystemClock() {
    static const SystemTimeClock clock;
    return clock;
}

FixedClock FixedClock::At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime find out whether daylight saving applies.
    t.tm_isdst = -1;
    return FixedClock(std::mktime(&t));
}

}  // namespace trov::app
