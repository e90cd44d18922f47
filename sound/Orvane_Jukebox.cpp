// The juke box's player (tracks, repeats, shuffle, cross-fades, volume
// ramps) and the saved records of juke boxes and play lists.
#include "Orvane_Jukebox.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "PAL_System.h"
#include "Sound_Engine.h"

namespace Orvane {

namespace {

::Sound::SoundEngine* g_engine = nullptr;
// Set by SetGameDirectory. The flag tells an unset directory from one set to an empty string, and
// GetGameDirectory falls back to the executable's directory only while it is unset.
std::string g_gameDirectory;
bool g_gameDirectorySet = false;

// Bounds of a saved juke box: far above any level's music.
constexpr int32_t kMaxSavedNames = 4096;
constexpr int32_t kMaxSavedLists = 1024;
constexpr int32_t kMaxSavedTracks = 4096;

const char kResourcesFolder[] = "\\Resources\\";

// A saved name must stay inside the game's resources: "\Resources\..." (any
// case) with no ".." component.
bool IsResourceName(const std::string& name) {
    // The prefix length leaves out the terminator. A name no longer than the prefix, or not
    // starting with it in any letter case, is refused.
    const std::size_t prefix = sizeof kResourcesFolder - 1;
    if (name.size() <= prefix || strncasecmp(name.c_str(), kResourcesFolder, prefix) != 0) return false;
    // Each component between '\' or '/' is compared whole with "..": '\Resources\a\..\b' fails and
    // '\Resources\a..b' passes. Setting at to size + 1 after the last component ends the loop.
    for (std::size_t at = prefix; at <= name.size();) {
        std::size_t end = name.find_first_of("\\/", at);
        if (end == std::string::npos) end = name.size();
        if (name.compare(at, end - at, "..") == 0) return false;
        at = end + 1;
    }
    return true;
}

// A null file never matches, so two sources whose files are unknown are not treated as the same
// music.
bool SameFile(const ::Sound::SoundFile* a, const ::Sound::SoundFile* b) { return a && a == b; }

}  // namespace

// ------------------------------------------------------------ play lists

void Playlist::AddTrack(const std::string& fileName, ::Sound::SoundFile* file, int32_t repeatCount) {
    tracks_.push_back({fileName, file, repeatCount < 0 ? 0 : repeatCount, false});
}

void Playlist::Save(Core::File& file) {
    // Load reads these fields in this order: name, owner, count, then a resource part and a repeat
    // count per track.
    Core::WriteString(file, name_);
    file.WriteObject(owner_);
    file.WriteInt32(static_cast<int32_t>(tracks_.size()));
    for (const Track& track : tracks_) {
        Core::WriteString(file, JukeBox::ResourcePart(track.fileName));
        file.WriteInt32(track.repeatCount);
    }
}

void Playlist::Load(Core::File& file) {
    std::string name;
    Core::ReadString(file, name);
    Core::Object* owner = file.ReadObject();
    int32_t count = 0;
    // If the header fails or the count is refused, the list keeps its earlier name, owner and
    // tracks.
    if (file.HasFailed() || !file.ReadCount(count, 8, kMaxSavedTracks)) return;
    name_ = name;
    owner_ = dynamic_cast<JukeBox*>(owner);
    for (int32_t i = 0; i < count; ++i) {
        std::string trackName;
        Core::ReadString(file, trackName);
        const int32_t repeatCount = file.ReadInt32();
        if (file.HasFailed()) return;
        // Tracks of a list without a JukeBox owner are dropped. A kept track has no file until
        // ResolveTracks finds one.
        if (owner_) AddTrack(trackName, nullptr, repeatCount);
    }
    // While the owner is loading this resolution waits; JukeBox::Load resolves every list itself
    // after LoadTracks.
    if (owner_ && !owner_->loading_) owner_->ResolveTracks(*this);
}

CORE_REGISTER_CLASS("Orvane::Playlist", []() { return new (CORE_HERE) Playlist(); })

// ------------------------------------------------------------ the seam to the game

void JukeBox::SetSoundEngine(::Sound::SoundEngine* engine) { g_engine = engine; }
::Sound::SoundEngine* JukeBox::GetSoundEngine() { return g_engine; }

void JukeBox::SetGameDirectory(const std::string& directory) {
    g_gameDirectory = directory;
    g_gameDirectorySet = true;
}

std::string JukeBox::GetGameDirectory() {
    return g_gameDirectorySet ? g_gameDirectory : std::string(PAL::GetExecutableDirectory());
}

std::string JukeBox::ResourcePart(const std::string& fileName) {
    // Only "\resources" and "\Resources" are found, tried in that order. 'Game\Resources\m.ogg'
    // gives '\Resources\m.ogg', and a name with neither comes back whole.
    std::size_t at = fileName.find("\\resources");
    if (at == std::string::npos) at = fileName.find("\\Resources");
    return at == std::string::npos ? fileName : fileName.substr(at);
}

// ------------------------------------------------------------ player

bool JukeBox::HoldsLiveSounds() const {
    // True only while the engine pointer is the one the sounds came from and, when there is an
    // engine, its generation is unchanged.
    return engine_ == g_engine && (!g_engine || g_engine->GetGeneration() == generation_);
}

void JukeBox::ForgetFreedSounds() {
    // On a changed engine or generation, every pointer into the old one is cleared rather than
    // passed to DestroySource. The new engine and generation are then recorded.
    if (HoldsLiveSounds()) return;
    current_ = nullptr;
    fading_ = nullptr;
    soundFiles_.clear();
    for (const Core::Ref<Playlist>& list : playlists_)
        for (Playlist::Track& track : list->tracks_) track.file = nullptr;
    engine_ = g_engine;
    generation_ = g_engine ? g_engine->GetGeneration() : 0;
}

const std::vector<::Sound::SoundFile*>& JukeBox::GetSoundFiles() const {
    static const std::vector<::Sound::SoundFile*> kNone;
    return HoldsLiveSounds() ? soundFiles_ : kNone;
}

void JukeBox::ResolveTracks(Playlist& list) const {
    // Saved names are "\Resources..." parts; older saves held full paths.
    std::vector<Playlist::Track> resolved;
    // A track is kept only if some loaded file has the same resource part. The first such file
    // wins, the repeat count is kept and the played mark is cleared.
    for (const Playlist::Track& track : list.tracks_) {
        const std::string part = ResourcePart(track.fileName);
        for (::Sound::SoundFile* sound : GetSoundFiles()) {
            if (ResourcePart(sound->GetFileName()) != part) continue;
            resolved.push_back({sound->GetFileName(), sound, track.repeatCount, false});
            break;
        }
    }
    list.tracks_.swap(resolved);
}

void JukeBox::DestroySource(::Sound::SoundSource*& source) {
    if (source && g_engine) g_engine->DestroySource(source);
    source = nullptr;
}

void JukeBox::FadeOut(::Sound::SoundSource* source, float seconds) {
    fading_ = source;
    // The rate takes the gain to zero in seconds: gain 0.8 over 2 s gives -0.4 per second. A null
    // source only clears fading_.
    if (fading_) fadeOutRate_ = -fading_->GetGain() / seconds;
}

void JukeBox::ClearPlayedMarks(Playlist* list) {
    if (!list) return;
    for (Playlist::Track& track : list->tracks_) track.played = false;
}

int32_t JukeBox::RandomTrack() const {
    // Requires a non-empty list with at least one unplayed track, or the loop never ends; callers
    // clear the marks once every track is played.
    const auto count = static_cast<unsigned>(playlist_->tracks_.size());
    int32_t index;
    do {
        index = static_cast<int32_t>(static_cast<unsigned>(std::rand()) % count);
    } while (playlist_->tracks_[static_cast<std::size_t>(index)].played);
    return index;
}

bool JukeBox::TrackRepeats() const {
    // Repeats while repeatCount exceeds repeatCounter_: a count of 2 replays at counters 0 and 1,
    // so the track plays three times.
    return playlist_ && trackIndex_ >= 0 && static_cast<std::size_t>(trackIndex_) < playlist_->tracks_.size() &&
           playlist_->tracks_[static_cast<std::size_t>(trackIndex_)].repeatCount > repeatCounter_;
}

bool JukeBox::StartCurrent(const Playlist::Track& track) {
    // Needs g_engine. The source starts at gain 0, and SetVolume sets a fade-in toward volume_
    // over fadeTime_. With fadeTime_ at 0 the rate is 0 and Update sets volume_ at once.
    current_ = g_engine->Play(track.file, true, false);
    if (!g_engine->PlaySource(current_)) return false;
    current_->SetGain(0.0f);
    SetVolume(volume_, fadeTime_);
    elapsed_ = 0.0f;
    return true;
}

bool JukeBox::PlayTrack(int32_t index) {
    ForgetFreedSounds();
    if (!g_engine || !playlist_ || playlist_->tracks_.empty()) return false;
    auto& tracks = playlist_->tracks_;
    bool allPlayed = true;
    for (const Playlist::Track& track : tracks) allPlayed = allPlayed && track.played;
    if (allPlayed) ClearPlayedMarks(playlist_);
    // An out-of-range index such as -1 picks a random unplayed track under shuffle, and track 0
    // otherwise.
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) index = shuffle_ ? RandomTrack() : 0;
    Playlist::Track& chosen = tracks[static_cast<std::size_t>(index)];
    chosen.played = false;

    // Only one source fades at a time, so an earlier fade is cut before the current source starts
    // fading.
    DestroySource(fading_);
    ::Sound::SoundSource* previous = current_;
    current_ = nullptr;
    if (previous && SameFile(previous->GetSoundFile(), chosen.file)) {
        DestroySource(previous);  // the same music does not fade into itself
    } else {
        FadeOut(previous, fadeTime_);
    }
    if (!StartCurrent(chosen)) return false;
    trackIndex_ = index;
    repeatCounter_ = 0;
    musicOn_ = true;
    return true;
}

void JukeBox::StopMusic() {
    ForgetFreedSounds();
    DestroySource(fading_);
    // The current track fades out over fadeTime_; Update destroys it once its gain reaches 0.
    FadeOut(current_, fadeTime_);
    current_ = nullptr;
    ClearPlayedMarks(playlist_);
    repeatCounter_ = 0;
    musicOn_ = false;
    elapsed_ = 0.0f;
    trackIndex_ = -1;
}

void JukeBox::SetVolume(float volume, float fadeTime) {
    ForgetFreedSounds();
    // Ignored without a current source or with a non-finite value, so neither volume_ nor the rate
    // changes.
    if (!current_ || !std::isfinite(volume) || !std::isfinite(fadeTime)) return;
    volume_ = volume;
    // Rate = (target - gain) / fadeTime: from 0 to 1 over 2 s gives 0.5 per second. A fade time of
    // 0 means no ramp.
    fadeInRate_ = fadeTime == 0.0f ? 0.0f : (volume - current_->GetGain()) / fadeTime;
}

void JukeBox::Advance() {
    if (!playlist_) return;
    auto& tracks = playlist_->tracks_;
    if (trackIndex_ >= 0 && static_cast<std::size_t>(trackIndex_) < tracks.size())
        tracks[static_cast<std::size_t>(trackIndex_)].played = true;
    bool allPlayed = true;
    for (const Playlist::Track& track : tracks) allPlayed = allPlayed && track.played;
    if (allPlayed && !repeat_) return;  // the list is over
    if (allPlayed) ClearPlayedMarks(playlist_);
    // Under shuffle, RandomTrack finds an unplayed track, because the marks were just cleared or
    // some track is still unplayed.
    int32_t next = shuffle_ ? RandomTrack() : trackIndex_ + 1;
    // With repeat the order wraps to 0. Without it, an index past the end starts nothing.
    if (repeat_ && static_cast<std::size_t>(next) >= tracks.size()) next = 0;
    if (next < 0 || static_cast<std::size_t>(next) >= tracks.size()) return;
    const Playlist::Track& track = tracks[static_cast<std::size_t>(next)];
    // A fading source of the same file is cut so that the music does not overlap itself;
    // trackIndex_ then moves only if the new source starts.
    if (fading_ && SameFile(fading_->GetSoundFile(), track.file)) DestroySource(fading_);
    if (StartCurrent(track)) trackIndex_ = next;
}

void JukeBox::Update(float elapsed) {
    ForgetFreedSounds();
    if (!g_engine) return;
    if (!current_) {
        elapsed_ = 0.0f;
    } else if (g_engine->GetSourcePlayFlag(current_)) {
        if (g_engine->IsSourcePlaying(current_) && musicOn_) {
            elapsed_ += elapsed;
            const ::Sound::SoundFile* file = current_->GetSoundFile();
            // remaining = duration - elapsed_. With 180, 177 and a fade time of 4, remaining is 3,
            // which is not above 4, so the track cross-fades over its last 3 seconds.
            const float remaining = (file ? static_cast<float>(file->GetDuration()) : 0.0f) - elapsed_;
            if (!TrackRepeats() && !(remaining > fadeTime_)) {
                // Cross-fade: the old track reaches silence as it ends.
                DestroySource(fading_);
                FadeOut(current_, remaining);
                current_ = nullptr;
                elapsed_ = 0.0f;
                repeatCounter_ = 0;
                Advance();
            }
        }
    } else if (!musicOn_) {
        DestroySource(current_);
        return;
    } else if (TrackRepeats()) {
        ++repeatCounter_;
        // A repeat restarts the same source at full volume_ with no fade-in, and skips the ramps
        // below.
        g_engine->PlaySource(current_);
        current_->SetGain(volume_);
        elapsed_ = 0.0f;
        return;
    } else {
        repeatCounter_ = 0;
        DestroySource(current_);
        elapsed_ = 0.0f;
        Advance();
    }

    if (current_) {
        float gain = volume_;
        if (fadeInRate_ != 0.0f) {
            // The ramp moves the gain by rate * elapsed and stops at volume_: gain 0.2, rate 0.5
            // and elapsed 0.1 give 0.25.
            gain = current_->GetGain() + fadeInRate_ * elapsed;
            gain = fadeInRate_ > 0.0f ? std::fmin(gain, volume_) : std::fmax(gain, volume_);
        }
        current_->SetGain(gain);
    }
    if (fading_) {
        // A fading source with the same file as the current one, or with a rate not below 0 (NaN
        // included), is destroyed at once.
        if ((current_ && SameFile(current_->GetSoundFile(), fading_->GetSoundFile())) || !(fadeOutRate_ < 0.0f)) {
            DestroySource(fading_);
            return;
        }
        const float gain = fading_->GetGain() + fadeOutRate_ * elapsed;
        fading_->SetGain(gain);
        if (gain <= 0.0f) {
            fadeOutRate_ = 0.0f;
            DestroySource(fading_);
        }
    }
}

bool JukeBox::SelectPlaylist(const std::string& name) {
    Playlist* found = FindPlaylist(name);
    if (!found) return false;
    // An unknown name leaves the music playing; a known one stops it before switching lists.
    StopMusic();
    ClearPlayedMarks(playlist_);
    playlist_ = found;
    return true;
}

Playlist* JukeBox::FindPlaylist(const std::string& name) const {
    for (const Core::Ref<Playlist>& list : playlists_) {
        // Names are not unique, so the first list with the name is returned.
        if (list->GetName() == name) return list.Get();
    }
    return nullptr;
}

Playlist* JukeBox::CreatePlaylist(const std::string& name) {
    playlists_.emplace_back(new (CORE_HERE) Playlist(name, this));
    Playlist* list = playlists_.back().Get();
    if (!playlist_) playlist_ = list;
    return list;
}

void JukeBox::LoadTracks(const std::vector<std::string>& fileNames) {
    ForgetFreedSounds();
    soundFiles_.clear();
    fileNames_.clear();
    if (g_engine) {
        // tried points into fileNames, which outlives the loop. At most kMaxSoundFiles files load,
        // and names that fail to load are skipped.
        std::vector<const std::string*> tried;  // each distinct name loads once
        for (const std::string& name : fileNames) {
            if (soundFiles_.size() >= kMaxSoundFiles) break;
            if (std::any_of(tried.begin(), tried.end(), [&](const std::string* t) { return *t == name; })) continue;
            tried.push_back(&name);
            if (::Sound::SoundFile* file = g_engine->LoadSound(name, kTrackThreshold)) {
                soundFiles_.push_back(file);
                fileNames_.push_back(name);
            }
        }
    }
    // playlist_ is nulled so that the new default list becomes current; earlier lists stay in
    // playlists_.
    playlist_ = nullptr;
    trackIndex_ = -1;
    repeatCounter_ = 0;
    Playlist* list = CreatePlaylist(kDefaultPlaylist);
    for (const std::string& name : fileNames) {
        for (::Sound::SoundFile* file : soundFiles_) {
            // Each entry of fileNames equal to a loaded file's GetFileName adds a track, so a name
            // listed twice adds two tracks for one file.
            if (file->GetFileName() != name) continue;
            list->AddTrack(name, file, 0);
            break;
        }
    }
    // Sources of an earlier music would play on with nobody to stop them.
    DestroySource(current_);
    DestroySource(fading_);
    volume_ = 1.0f;
    fadeTime_ = 0.0f;
    musicOn_ = false;
    fadeInRate_ = 0.0f;
    repeat_ = false;
    shuffle_ = false;
    elapsed_ = 0.0f;
}

void JukeBox::PauseMusic() {
    ForgetFreedSounds();
    if (current_ && g_engine) g_engine->PauseSource(current_);
}

void JukeBox::RewindMusic() {
    ForgetFreedSounds();
    if (!current_ || !g_engine) return;
    g_engine->RewindSource(current_);
    elapsed_ = 0.0f;
}

bool JukeBox::IsPlaying() const {
    ::Sound::SoundSource* current = GetCurrentSource();
    return current && g_engine && g_engine->IsSourcePlaying(current);
}

float JukeBox::GetMusicVolume() const {
    const ::Sound::SoundSource* current = GetCurrentSource();
    return current ? current->GetGain() : 0.0f;
}

void JukeBox::SetFadeTime(float seconds) { fadeTime_ = seconds > 0.0f ? seconds : 0.0f; }

void JukeBox::NextTrack() {
    // There is no wrap at the end. With no current track (-1) this plays track 0.
    if (playlist_ && static_cast<std::size_t>(trackIndex_ + 1) < playlist_->tracks_.size()) PlayTrack(trackIndex_ + 1);
}

void JukeBox::PreviousTrack() {
    if (playlist_ && trackIndex_ - 1 >= 0) PlayTrack(trackIndex_ - 1);
}

// ------------------------------------------------------------ saved record

void JukeBox::Save(Core::File& file) {
    ForgetFreedSounds();
    // Load reads these fields in the same order. Only files that loaded are written, each as its
    // resource part.
    file.WriteInt32(static_cast<int32_t>(fileNames_.size()));
    for (const std::string& name : fileNames_) Core::WriteString(file, ResourcePart(name));
    file.WriteInt32(static_cast<int32_t>(playlists_.size()));
    for (const Core::Ref<Playlist>& list : playlists_) file.WriteObject(list.Get());
    file.WriteObject(playlist_);
    file.WriteInt32(trackIndex_);
    file.WriteInt32(repeatCounter_);
    file.WriteBool(musicOn_);
    file.WriteBool(repeat_);
    file.WriteBool(shuffle_);
    for (float value : {volume_, fadeTime_, fadeInRate_, fadeOutRate_, elapsed_}) file.WriteFloat(value);
    file.WriteUInt8(IsPlaying() ? 1 : 0);
}

void JukeBox::Load(Core::File& file) {
    int32_t count = 0;
    if (!file.ReadCount(count, 4, kMaxSavedNames)) return;
    std::vector<std::string> names;  // distinct, under this game folder
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        Core::ReadString(file, name);
        if (file.HasFailed()) return;
        // Names outside the resources folder are skipped. The rest are joined to the game
        // directory and kept once each.
        if (!IsResourceName(name)) continue;
        name = GetGameDirectory() + name;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // LoadTracks never loads more: such a record was not saved by a juke box.
    if (names.size() > kMaxSoundFiles) {
        file.SetFailed();
        return;
    }

    // The play lists read here keep their track names until the files load.
    struct Loading {
        // loading_ stays set for the rest of Load so that Playlist::Load defers ResolveTracks; the
        // destructor clears it on every return.
        explicit Loading(bool& flag) : flag(flag) { flag = true; }
        ~Loading() { flag = false; }
        bool& flag;
    } loading(loading_);
    if (!file.ReadCount(count, 1, kMaxSavedLists)) return;
    std::vector<Core::Ref<Playlist>> lists;
    for (int32_t i = 0; i < count; ++i) {
        Core::Ref<Playlist> list;
        Core::ReadCountedReference(file, list);
        if (file.HasFailed()) return;
        // A list owned by another juke box fails the whole record; null references are skipped.
        if (list && list->GetOwner() != this) {
            file.SetFailed();
            return;
        }
        if (list) lists.push_back(list);
    }
    Core::Ref<Playlist> current;
    Core::ReadCountedReference(file, current);
    const int32_t index = file.ReadInt32();
    const int32_t counter = file.ReadInt32();
    const bool musicOn = file.ReadBool();
    const bool repeat = file.ReadBool();
    const bool shuffle = file.ReadBool();
    float values[5];
    for (float& value : values) value = file.ReadFloat();
    // The volume and the fade time reach OpenAL; a rate may be infinite or
    // NaN after a fade time of 0, which the next Update clears.
    const bool finite = std::isfinite(values[0]) && std::isfinite(values[1]);
    file.ReadUInt8();  // whether it was playing: a loaded juke box always plays
    if (file.HasFailed()) return;
    // Nothing has been applied yet, so a failed record leaves the juke box as it was.
    if (!finite) {
        file.SetFailed();
        return;
    }

    // The whole record is sound: load its files, then apply it.
    LoadTracks(names);
    for (const Core::Ref<Playlist>& list : lists) ResolveTracks(*list);
    // A saved "Default" takes the place of the fresh one, so the lists do not
    // grow with every save and load.
    if (!lists.empty() && lists.front()->GetName() == kDefaultPlaylist) playlists_.clear();
    playlists_.insert(playlists_.end(), lists.begin(), lists.end());
    playlist_ = nullptr;
    // The current list is restored only if it is among the loaded lists; otherwise no list is
    // current.
    for (const Core::Ref<Playlist>& list : lists) {
        if (list == current.Get()) playlist_ = list.Get();
    }
    // -1 and 0..size-1 are kept; any other index becomes -1.
    const bool indexValid = playlist_ && index >= -1 && index < static_cast<int32_t>(playlist_->tracks_.size());
    trackIndex_ = indexValid ? index : -1;
    repeatCounter_ = counter < 0 ? 0 : counter;
    musicOn_ = musicOn;
    repeat_ = repeat;
    shuffle_ = shuffle;
    volume_ = values[0];
    fadeTime_ = values[1] < 0.0f ? 0.0f : values[1];
    fadeInRate_ = values[2];
    fadeOutRate_ = values[3];
    elapsed_ = values[4];
    // PlayTrack starts a track even for -1. On success it resets repeatCounter_ and elapsed_ and
    // recomputes the fade-in rate through SetVolume.
    PlayTrack(trackIndex_);
}

CORE_REGISTER_CLASS("Orvane::JukeBox", []() { return new (CORE_HERE) JukeBox(); })

}  // namespace Orvane
