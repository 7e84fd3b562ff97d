#pragma once
// Calls into the main thread's event loop, our stand-in for a main dispatch queue. Run
// threads reach the interface only through these two calls.
// - Work posted from one thread runs in the order it was posted, async and sync alike
//   (both go through the application object's one event queue).
// - runOnMainSync on the main thread runs the function at once: waiting for the event
//   loop there would wait for ourselves.
// - Without a QApplication (tools, Qt-free tests) both run the function at once on the
//   caller.

#include <functional>

namespace platform {

bool isMainThread();
void runOnMainAsync(std::function<void()> fn);
// Returns once fn has run on the main thread.
void runOnMainSync(const std::function<void()>& fn);

}  // namespace platform
