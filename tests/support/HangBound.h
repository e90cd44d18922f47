#pragma once
// How long a test waits for what must happen before it calls the wait a
// hang. The suite runs on machines whose other work leaves a test a small
// share of a core (at nice 10 beside five busy loops a core, about 2%: the
// game program, 3 s from start to its closed window alone, took over 120 s
// to show its window): a wait for an event ends when the event comes, and
// this bound, far past what the slowest run takes, is reached only by a wait
// that would last for ever. A test never measures speed with it.

namespace TestSupport {

constexpr int kHangSeconds = 900;
constexpr double kHangMs = kHangSeconds * 1000.0;

}  // namespace TestSupport
