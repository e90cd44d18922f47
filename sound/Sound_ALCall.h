#pragma once
// The one way the sound code tests an OpenAL call: clear a pending error,
// make the call, then read the error again; any error is a failure.
//
//   if (!Sound::CheckedAL([&] { alSourcePlay(id); })) return false;
//
// OpenAL keeps one error state per context, shared by every thread: the
// engine makes its checked calls under its mutex so that the worker's errors
// and the main thread's never mix.
#include <AL/al.h>

namespace Sound {

template <class Call>
bool CheckedAL(Call call) {
    alGetError();
    call();
    return alGetError() == AL_NO_ERROR;
}

}  // namespace Sound
