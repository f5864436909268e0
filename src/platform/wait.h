#pragma once
// The protocol's waits. delay() keeps processing window messages until the time has
// passed (timers and clicks run inside it). Long waits (seconds) go through the
// replaceable waiter so tests can run them fast.
#include <functional>

namespace luva {

// Waits ms milliseconds on a precise timer, processing events meanwhile.
void delay(int ms);

// The long-wait seam: by default delay(); tests install their own.
using LongWaiter = std::function<void(int ms)>;
void longDelay(int ms);
void setLongWaiter(LongWaiter waiter); // empty restores the default

} // namespace luva
