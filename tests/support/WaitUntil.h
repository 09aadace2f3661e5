#pragma once

#include <chrono>
#include <functional>

namespace pellor::test {

// Runs the event loop until `done` holds, and says whether it came to hold
// within `limit` (a guard against a hang, not a measure of speed). It checks
// after every batch of events rather than sleeping between checks as
// QTest::qWaitFor does, so it waits no longer than what it waits for. A
// condition that another thread makes true must wake the loop
// (`wakeMainThread`).
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::minutes(2));

// Wakes the main thread's event loop; callable from any thread.
void wakeMainThread();

} // namespace pellor::test
