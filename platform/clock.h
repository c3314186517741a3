#pragma once
// The clocks behind the stopwatch: a high-resolution counter and a
// millisecond tick.
#include <cstdint>
#include <optional>

namespace kq {

// Counts per second of the high-resolution counter, or nullopt without one.
std::optional<std::int64_t> PerformanceFrequency();
std::int64_t PerformanceCounter();
// Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
std::uint32_t MillisecondTicks();

}  // namespace kq
