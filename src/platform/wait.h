#pragma once
// The protocol's waits. delay() processes the pending window messages first, then
// keeps processing them as they come on a precise timer, and sleeps the last stretch
// (under 2.5 ms) to 0.2 ms before the deadline, yielding the core the rest of the way:
// timers and clicks run inside it. Long
// waits (seconds) go through the replaceable waiter so tests can run them fast.
#include <chrono>
#include <functional>

namespace luva {

// Waits ms milliseconds, as exactly as the system's sleep allows, processing events.
void delay(int ms);
// The same, ending ms milliseconds after start (at once when that has passed).
void delaySince(std::chrono::steady_clock::time_point start, int ms);

// The long-wait seam: by default delay(); tests install their own.
using LongWaiter = std::function<void(int ms)>;
void longDelay(int ms);
void setLongWaiter(LongWaiter waiter); // empty restores the default

} // namespace luva
