#include "platform/clock.h"

#include <time.h>

namespace kq {

namespace {

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

// The monotonic clock is always there and counts nanoseconds.
std::optional<std::int64_t> PerformanceFrequency() { return 1'000'000'000; }

std::int64_t PerformanceCounter() { return MonotonicNanoseconds(); }

std::uint32_t MillisecondTicks() { return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1'000'000); }

}  // namespace kq
