#pragma once

namespace tw::mp3 {

// Marks the upper halves of the AVX registers unused before a call into
// libmp3lame. The library is built for plain SSE: when earlier code in the
// process has left those halves in use (a library's start-up does, on this
// project's build machines), every SSE instruction of the encoder pays for
// a state transition. Measured with perf on an AVX-512 Xeon: LAME's calls
// into libm took about six times as long until this was done. Does nothing
// on processors without AVX.
void ClearUpperVectorState();

} // namespace tw::mp3
