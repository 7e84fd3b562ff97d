#pragma once
// The guard of the real stack behind the nesting and call-depth limits. Those limits
// count constructs, but what one construct costs in stack differs (a call through sixty
// parentheses costs sixty times a plain one), so together they do not bound the stack a
// program can take. Before descending, the parser and the interpreter ask how much of the
// calling thread's stack is left; past the safety margin they raise their "nested too
// deeply" error instead of overflowing the stack and ending the process.

namespace kq {

// True when less than the safety margin of the calling thread's stack is left: an eighth
// of the stack, at least 1 MB and at most 32 MB.
bool stackNearlyExhausted();

}  // namespace kq
