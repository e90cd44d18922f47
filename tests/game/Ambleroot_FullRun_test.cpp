// The whole game once through, in process, at 1/60 s a frame: the game's
// own application (MyGame on MyLevelFactory with the level content
// installed as CreateApplication installs it; the scene drawn into the
// recording renderer, display switches recorded), from boot through the
// splash screens (skipped by a key), the title, every stage along its
// route (RouteDriver.h), the ending, the title again with the game won,
// its credits page, and out through the exit confirmation.
//
// The state digest at each level's first visible frame must equal the
// recorded value; a recorded digest changes only with a stated reason (a
// change of what a player sees or of the digest's lines). The literals
// hold the run to the same digests in every build and process; two runs
// from fresh games in one process were checked to agree in digests and in
// the frames of every level (a second run in the test would take another
// 30 to 70 s in the sanitizer build).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "FullRun.h"

namespace {

// The digests at the first visible frame of each level, in the order the
// run visits them ("Title" twice: before the start and after the ending).
// Recorded from this test's first run on the committed levels; the
// ending's again when its camera stopped being taken off its tableau; the
// stages' and the ending's again when the digest took in the chunks' tiles,
// when every stage gained its margin map (finalS4b also its stream),
// finalS4a's when its boulder moved under its lever, and again when it
// stood back at its place beside a narrower water window, and finalS2a's
// when its corridors past the guards narrowed.
const std::map<std::string, uint64_t> kRecorded = {
    {"0 SplashScreen_Kelvaro", 0x39dc48ffeaf9394full},
    {"10 finalS4b", 0x1b8c227b8a9a7e3cull},
    {"11 finalS4c", 0xfae9520867ae4a4cull},
    {"12 finalS5a", 0x25673312c253851aull},
    {"13 finalS5b", 0x230f60bbda5f9cecull},
    {"14 finalS6a", 0x30f68904fac99ae9ull},
    {"15 finalS6b", 0xab771d42de7b9cd7ull},
    {"16 finalS6c", 0xdcc3079f042db23dull},  // the camera on its tableau, not far off
    {"2 Title", 0xf6338caf7ff8ba18ull},
    {"2 Title again", 0xe5faf5ea4d0fcb8eull},
    {"3 finalS1", 0xea175d5423e64b92ull},
    {"4 finalS2a", 0xbe1ff8a9f86c454ull},
    {"5 finalS2b", 0xa6d816f0dde3da13ull},
    {"6 finalS3a", 0xcdb4947bb88128e0ull},
    {"7 finalS3b", 0x59742958a570919dull},
    {"8 finalS3c", 0x6e41a06b408ed83cull},
    {"9 finalS4a", 0x4d9f566cc084613eull},
};

// The visits in order, by the level list: the first splash screen (a key
// skips the second), the title, every stage, the ending, the title again.
std::vector<std::string> ExpectedVisits() {
    const auto visit = [](uint32_t level) {
        return std::to_string(level) + " " + MyLevelFactory::GetLevelName(static_cast<int32_t>(level));
    };
    const uint32_t title = gt::LevelNamed(Ambleroot::kTitleLevel);
    std::vector<std::string> visits = {visit(0), visit(title)};
    for (const int32_t stage : gt::StageLevels()) visits.push_back(visit(static_cast<uint32_t>(stage)));
    visits.push_back(visit(gt::LevelNamed(Ambleroot::kEndingLevel)));
    visits.push_back(visit(title) + " again");
    return visits;
}

void CheckRecorded(const fr::RunResult& result) {
    const std::vector<std::string> expected = ExpectedVisits();
    EXPECT_EQ(result.order, expected);
    for (const auto& digest : result.digests) {
        const auto recorded = kRecorded.find(digest.first);
        if (recorded == kRecorded.end() || recorded->second != digest.second)
            ADD_FAILURE() << "digest of " << digest.first << ": 0x" << std::hex << digest.second;
    }
    for (const auto& recorded : kRecorded)
        if (!result.digests.count(recorded.first)) ADD_FAILURE() << "no visit " << recorded.first << " in the run";
}

void Print(const fr::RunResult& result) {
    std::printf("frames by level (%d in all):\n", result.total);
    for (const std::string& visit : result.order) std::printf("  %-24s %6d\n", visit.c_str(), result.frames.at(visit));
}

TEST(FullRunTest, BootToTheCreditsAndOutThroughEveryStage) {
    const fr::RunResult result = fr::PlayTheGame(AMBLE_LEVELS);
    Print(result);
    CheckRecorded(result);
}

}  // namespace
