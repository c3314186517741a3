/*
 * Measures the time between calls against one process-wide state. The first reading after a clock
 * change decides between counter and tick, and later readings keep that unit until the clock is
 * replaced.
 */
#include "platform/stopwatch.h"

#include "platform/clock.h"

namespace kq {

namespace {

struct StopwatchState {
    StopwatchClock clock = SystemStopwatchClock();
    bool initialised = false;
    std::int64_t frequency = 0;  // 0: no counter, times come from the tick
    double baseTime = 0;
    double stopTime = 0;
    double lastQuery = 0;
    bool stopped = false;
};
StopwatchState State;

// "Now" in counter units with a counter, else in seconds.
double Now() {
    if (!State.initialised) {
        auto f = State.clock.frequency();
        // A missing, zero or negative frequency selects the tick, which also keeps ToSeconds from
        // dividing by zero.
        State.frequency = f && *f > 0 ? *f : 0;
        State.initialised = true;
    }
    if (State.frequency) return static_cast<double>(State.clock.counter());
    return State.clock.ticks() * 0.001;
}

// With a frequency of 1,000,000, an interval of 250,000 is 0.25 seconds; tick intervals are in
// seconds already.
double ToSeconds(double interval) { return State.frequency ? interval / static_cast<double>(State.frequency) : interval; }

}  // namespace

StopwatchClock SystemStopwatchClock() { return {PerformanceFrequency, PerformanceCounter, MillisecondTicks}; }

void SetStopwatchClock(const StopwatchClock& clock) {
    State = StopwatchState{};
    State.clock = clock;
}

double Stopwatch(int command) {
    double now = Now();
    switch (command) {
    case StopwatchStart:
        if (State.stopped) State.baseTime += now - State.stopTime;
        State.stopTime = 0;
        State.lastQuery = now;
        State.stopped = false;
        return 0;
    case StopwatchElapsed: {
        // Each query restarts the interval, so successive results add up.
        double elapsed = ToSeconds(now - State.lastQuery);
        State.lastQuery = now;
        return elapsed;
    }
    default: return 0;
    }
}

}  // namespace kq
