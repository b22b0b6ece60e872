#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs the event loop (device notifications arrive through it) until `done` holds or `timeout`
// has passed; returns done().
bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Runs the event loop for a while.
void RunEventsFor(std::chrono::milliseconds duration);

// The messages of the exceptions that left event handlers since the last call, oldest first: the
// test main's application reports them as the programs' application does (ReportedErrors).
std::vector<std::string> TakeEventErrors();

}  // namespace testsupport
