#pragma once
// Seconds between queries, from the high-resolution counter when there is
// one, else from the millisecond tick.
#include <cstdint>
#include <optional>

namespace kq {

enum StopwatchCommand { StopwatchStart = 1, StopwatchElapsed = 6 };

// Where the stopwatch reads the time; tests substitute their own.
struct StopwatchClock {
    std::optional<std::int64_t> (*frequency)();
    std::int64_t (*counter)();
    std::uint32_t (*ticks)();
};
StopwatchClock SystemStopwatchClock();

// Replaces the clock and forgets all state (the next use asks again for
// the counter).
void SetStopwatchClock(const StopwatchClock& clock);

double Stopwatch(int command);

}  // namespace kq
