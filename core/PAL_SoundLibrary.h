#pragma once
// The host's sound libraries (OpenAL and the system's audio library under
// it): what they print on their own.
namespace PAL {

// Keeps the sound libraries' own diagnostics off the player's terminal: on a
// machine without a sound device they would print a screenful of errors,
// where the sound engine says one line of its own. A user who set OpenAL's
// log level (ALSOFT_LOGLEVEL) asked for those lines and gets every one, as
// without this. Acts once per process; call before the first OpenAL call,
// from the thread that makes the sound engine.
void QuietSoundLibraries();

}  // namespace PAL
