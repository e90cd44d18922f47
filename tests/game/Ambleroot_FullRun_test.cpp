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
// finalS4a's when its boulder moved under its lever and again when it
// stood back at its place beside a narrower water window, finalS2a's when
// its corridors past the guards narrowed, and those of the
// stages that start with the camera at its south bound (finalS2a, finalS3a,
// finalS3c, finalS5a, finalS5b, finalS6b) when the camera came to go below
// the map by the HUD bar's height, and finalS1's, finalS4c's, finalS5b's,
// finalS6a's and finalS6b's when a strip of wall was laid in front of each
// one's hidden fence, finalS3a's when its west wall took a block under
// the cave mouth's dark patches, finalS4c's when the block east of its
// big door came down under the door's open lower leaf, and the stages'
// when their margin maps left the cells under the chunks empty.
const std::map<std::string, uint64_t> kRecorded = {
    {"0 SplashScreen_Kelvaro", 0x39dc48ffeaf9394full},
    {"10 finalS4b", 0x9c2027b301cd631full},
    {"11 finalS4c", 0x7ee02c04f5fb4c92ull},
    {"12 finalS5a", 0x6bdac01c1ba055e2ull},
    {"13 finalS5b", 0x8a172426bb40f343ull},
    {"14 finalS6a", 0x3eca80fd912a7bb6ull},
    {"15 finalS6b", 0x198cfd183afe7ee0ull},
    {"16 finalS6c", 0x7d6f8ff8e44bfc36ull},  // the camera on its tableau, not far off
    {"2 Title", 0xf6338caf7ff8ba18ull},
    {"2 Title again", 0xe5faf5ea4d0fcb8eull},
    {"3 finalS1", 0x2eaa196a29cd02ceull},
    {"4 finalS2a", 0xb993b6ee796a10b0ull},
    {"5 finalS2b", 0x43d4f279adef264dull},
    {"6 finalS3a", 0x5442fff36d5dba76ull},
    {"7 finalS3b", 0xd36581d0a5e1f348ull},
    {"8 finalS3c", 0x68567a969f5888a5ull},
    {"9 finalS4a", 0xf724b4ff86436815ull},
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
