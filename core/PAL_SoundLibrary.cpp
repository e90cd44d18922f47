#include "PAL_SoundLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace PAL {

namespace {

// OpenAL reads its log level once, at its first call; "0" logs nothing.
constexpr char kOpenALLogLevel[] = "ALSOFT_LOGLEVEL";
constexpr char kNoLog[] = "0";

// The system audio library reports its errors to one handler per process,
// which prints them unless replaced; OpenAL loads that library by this name.
constexpr char kAlsaLibrary[] = "libasound.so.2";
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    // Loaded here first, it is the very library OpenAL loads later. It
    // stays loaded: its handler must stay in place while OpenAL uses it.
    void* alsa = ::dlopen(kAlsaLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
}

}  // namespace

void QuietSoundLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv(kOpenALLogLevel)) return;
        ::setenv(kOpenALLogLevel, kNoLog, 0);
        QuietAlsa();
    });
}

}  // namespace PAL
