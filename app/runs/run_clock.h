#pragma once
// The clock a run reads its dates and times from (dated database and archive names, log
// headers). The program uses the system's; tests fix one.

#include <ctime>

namespace trov::app {

class Clock {
public:
    virtual ~Clock();
    virtual std::time_t Now() const = 0;
};

// The system's clock.
const Clock& SystemClock();

// A clock that stands still until it is set or advanced.
class FixedClock : public Clock {
public:
    explicit FixedClock(std::time_t when) : when_(when) {}
    // The local time of that calendar date and time of day (month 1 to 12).
    static FixedClock At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    std::time_t Now() const override { return when_; }
    void Set(std::time_t when) { when_ = when; }
    void Advance(std::time_t seconds) { when_ += seconds; }

private:
    std::time_t when_;
};

}  // namespace trov::app
