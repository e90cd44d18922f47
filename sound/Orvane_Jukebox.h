#pragma once
// Orvane::JukeBox plays a level's music: named play lists (Orvane::Playlist)
// of tracks, each repeated a given number of times, played in order or
// shuffled, the list optionally repeated; each new track fades in from 0 to
// the volume and the previous one fades out meanwhile (a cross-fade that
// starts `fade time` before the end of a track).
//
// The level calls Update with every frame's time and StopMusic when it ends.
// Sources and sound files belong to the sound engine (Sound::SoundEngine):
// the juke box destroys its own sources when they have faded out, and the
// engine's StopAllSounds destroys the rest at a level switch.
//
// The game gives the juke box its sound engine and the game folder through
// SetSoundEngine and SetGameDirectory (process-wide, since saved juke boxes
// are made by the class registry). Without an engine every operation does
// nothing. A juke box that outlives the engine's sources and files (its
// StopAllSounds at a level switch, or another engine) forgets them at its
// next operation: it knows them by the engine's generation. It keeps their
// names for its saved record; its tracks stay silent until tracks are
// loaded again.
//
// One juke box loads each distinct file once, and at most kMaxSoundFiles:
// a streamed track keeps its file open and its buffers filled.
//
// Saved tracks are named from their "\Resources\" part on, so a saved game
// still finds its music after the game folder has moved.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Core_ObjectHandle.h"

namespace Sound {
class SoundEngine;
class SoundFile;
class SoundSource;
}  // namespace Sound

namespace Core {
class File;
}

namespace Orvane {

class JukeBox;

// One named list of tracks of a juke box (its owner).
class Playlist : public Core::Object {
public:
    struct Track {
        std::string fileName;                // full path of the sound file
        ::Sound::SoundFile* file = nullptr;  // the engine's; not owned
        int32_t repeatCount = 0;             // plays again this many times
        bool played = false;                 // finished, not chosen since
    };

    Playlist() = default;
    Playlist(const std::string& name, JukeBox* owner) : name_(name), owner_(owner) {}

    const std::string& GetName() const { return name_; }
    JukeBox* GetOwner() const { return owner_; }
    const std::vector<Track>& GetTracks() const { return tracks_; }
    std::size_t GetTrackCount() const { return tracks_.size(); }
    // Appends a track (not played); a negative repeat count becomes 0.
    void AddTrack(const std::string& fileName, ::Sound::SoundFile* file, int32_t repeatCount);

    // Name, owner, then each track's "\Resources..." name and repeat count.
    void Save(Core::File& file) override;
    // Tracks are matched to the owner's sound files by their "\Resources"
    // part; a track whose file the owner has not loaded is dropped. Read
    // inside the owner's own Load, they are matched once the owner has
    // checked its whole record and loaded its files.
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Playlist"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Playlist)); }

private:
    friend class JukeBox;

    std::vector<Track> tracks_;
    std::string name_;
    JukeBox* owner_ = nullptr;
};

class JukeBox : public Core::Object {
public:
    // Tracks below this many bytes of PCM load whole, longer ones stream.
    static constexpr uint32_t kTrackThreshold = 262144;
    // Sound files one juke box loads at most.
    static constexpr std::size_t kMaxSoundFiles = 64;
    static constexpr const char* kDefaultPlaylist = "Default";

    JukeBox() = default;
    // Releases the play lists; sources and sound files stay with the engine.
    ~JukeBox() override = default;

    // The sound engine every juke box plays through (null: silent).
    static void SetSoundEngine(::Sound::SoundEngine* engine);
    static ::Sound::SoundEngine* GetSoundEngine();
    // The folder saved "\Resources..." names are read from (default: the
    // executable's folder).
    static void SetGameDirectory(const std::string& directory);
    static std::string GetGameDirectory();

    // Starts a track of the current play list (an index outside the list:
    // the first track, or a random unplayed one with shuffle), fading the
    // current one out. False without tracks or when the track cannot start.
    bool PlayTrack(int32_t index);
    // Fades the current track out and turns the music off.
    void StopMusic();
    // One frame: elapsed time, repeats, the cross-fade into the next track,
    // the fade-in and fade-out gain steps.
    void Update(float elapsed);
    // Ramps the current track's gain to `volume` over `fadeTime` seconds (at
    // once for 0). Nothing without a current track or for a non-finite value.
    void SetVolume(float volume, float fadeTime);
    // Makes a play list current (the music stops); false for an unknown name.
    bool SelectPlaylist(const std::string& name);
    Playlist* FindPlaylist(const std::string& name) const;
    // A new empty list, current when there was none.
    Playlist* CreatePlaylist(const std::string& name);
    // Loads every distinct file once (streamed above kTrackThreshold; names
    // beyond kMaxSoundFiles loaded files are left out) and makes a fresh
    // "Default" list of the names whose file loaded; resets the player state.
    void LoadTracks(const std::vector<std::string>& fileNames);

    void PauseMusic();
    // Back to the start of the current track.
    void RewindMusic();
    // The current source is in the playing state.
    bool IsPlaying() const;
    // The current source's gain; 0 without one.
    float GetMusicVolume() const;
    void SetRepeat(bool repeat) { repeat_ = repeat; }
    bool GetRepeat() const { return repeat_; }
    void SetShuffle(bool shuffle) { shuffle_ = shuffle; }
    bool GetShuffle() const { return shuffle_; }
    // A negative (or NaN) time becomes 0.
    void SetFadeTime(float seconds);
    float GetFadeTime() const { return fadeTime_; }
    int32_t GetCurrentTrack() const { return trackIndex_; }
    // The next / previous track of the current list, if there is one.
    void NextTrack();
    void PreviousTrack();

    // The loaded files and the two sources; none once the engine freed them.
    const std::vector<::Sound::SoundFile*>& GetSoundFiles() const;
    const std::vector<Core::Ref<Playlist>>& GetPlaylists() const { return playlists_; }
    Playlist* GetCurrentPlaylist() const { return playlist_; }
    ::Sound::SoundSource* GetCurrentSource() const { return HoldsLiveSounds() ? current_ : nullptr; }
    ::Sound::SoundSource* GetFadingSource() const { return HoldsLiveSounds() ? fading_ : nullptr; }
    int32_t GetRepeatCounter() const { return repeatCounter_; }
    bool IsMusicOn() const { return musicOn_; }
    float GetVolume() const { return volume_; }
    float GetElapsed() const { return elapsed_; }
    float GetFadeInRate() const { return fadeInRate_; }
    float GetFadeOutRate() const { return fadeOutRate_; }

    // A name from its first "\resources" (else "\Resources") on; a name with
    // neither is returned whole.
    static std::string ResourcePart(const std::string& fileName);

    // By handle, not a counted reference: a juke box plays through its
    // level's sound engine, and must not outlive the level in a script
    // value. A script value of a freed juke box is a script error.
    void PushToScript(lua_State* state) override;  // "JukeBox"
    void Save(Core::File& file) override;
    // Checks the whole record, then loads its files (each distinct one once;
    // a record naming more than kMaxSoundFiles fails), applies it and starts
    // playing the saved track. A damaged record fails the file and changes
    // nothing.
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::JukeBox"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(JukeBox)); }

private:
    friend class Playlist;

    // The sources and files were taken from the engine in use, and it has
    // not freed them since.
    bool HoldsLiveSounds() const;
    // Forgets sources and files the engine has freed (see HoldsLiveSounds);
    // the names stay. Every operation that uses them calls it first.
    void ForgetFreedSounds();
    // Gives each track of `list` the loaded file of its "\Resources" part,
    // and drops the tracks without one.
    void ResolveTracks(Playlist& list) const;
    bool TrackRepeats() const;
    // Starts the track after the current one; see Update.
    void Advance();
    int32_t RandomTrack() const;
    void ClearPlayedMarks(Playlist* list);
    // Destroys a source of ours (null does nothing) and forgets it.
    void DestroySource(::Sound::SoundSource*& source);
    // Makes `source` fade out from its gain to 0 over `seconds`.
    void FadeOut(::Sound::SoundSource* source, float seconds);
    // Plays a track's file as the new current source; true when it started.
    bool StartCurrent(const Playlist::Track& track);

    std::vector<::Sound::SoundFile*> soundFiles_;
    std::vector<std::string> fileNames_;      // of the files LoadTracks loaded, for the saved record
    ::Sound::SoundEngine* engine_ = nullptr;  // the engine and its generation when they were taken
    uint32_t generation_ = 0;
    bool loading_ = false;  // inside Load: play lists read keep their track names
    std::vector<Core::Ref<Playlist>> playlists_;
    Playlist* playlist_ = nullptr;
    int32_t trackIndex_ = -1;
    int32_t repeatCounter_ = 0;
    ::Sound::SoundSource* current_ = nullptr;
    ::Sound::SoundSource* fading_ = nullptr;
    bool musicOn_ = false;
    bool repeat_ = false;
    bool shuffle_ = false;
    float volume_ = 1.0f;
    float fadeTime_ = 0.0f;
    float fadeInRate_ = 0.0f;
    float fadeOutRate_ = 0.0f;
    float elapsed_ = 0.0f;
    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Orvane
