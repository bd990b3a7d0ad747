#pragma once

// How long a test waits for what comes on its own (a thread, a timer, a process, a bus): a
// busy machine under the sanitizers may take seconds, so only a hang runs out of it. The
// waits end as soon as the thing comes, so a long one costs a passing test nothing.
namespace testwaits {
constexpr int kEventMs = 120000;
} // namespace testwaits
