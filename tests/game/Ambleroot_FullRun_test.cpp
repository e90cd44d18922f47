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
// ending's again when its camera stopped being taken off its tableau.
const std::map<std::string, uint64_t> kRecorded = {
    {"0 SplashScreen_Kelvaro", 0x39dc48ffeaf9394full},
    {"10 finalS4b", 0x4d1f0bec6fea44bull},
    {"11 finalS4c", 0x14d7b1db5a08b96bull},
    {"12 finalS5a", 0x1e1187c1193e7b40ull},
    {"13 finalS5b", 0x1af08317b6883668ull},
    {"14 finalS6a", 0xe13bf0bde9050016ull},
    {"15 finalS6b", 0xa5897a64b8ddbceaull},
    {"16 finalS6c", 0x4bf709686c5d0915ull},  // the camera on its tableau, not far off
    {"2 Title", 0xf6338caf7ff8ba18ull},
    {"2 Title again", 0xe5faf5ea4d0fcb8eull},
    {"3 finalS1", 0x8c8954cbd14082f6ull},
    {"4 finalS2a", 0x557069ce67024ad7ull},
    {"5 finalS2b", 0x1edae4cbace1425dull},
    {"6 finalS3a", 0xf39f69ac03ff8b2eull},
    {"7 finalS3b", 0xf3aea2f5f073ea91ull},
    {"8 finalS3c", 0xa671e2ae5379749eull},
    {"9 finalS4a", 0xa9a3120abc72070cull},
};

void CheckRecorded(const fr::RunResult& result) {
    const std::vector<std::string> expected = {"0 SplashScreen_Kelvaro",
                                               "2 Title",
                                               "3 finalS1",
                                               "4 finalS2a",
                                               "5 finalS2b",
                                               "6 finalS3a",
                                               "7 finalS3b",
                                               "8 finalS3c",
                                               "9 finalS4a",
                                               "10 finalS4b",
                                               "11 finalS4c",
                                               "12 finalS5a",
                                               "13 finalS5b",
                                               "14 finalS6a",
                                               "15 finalS6b",
                                               "16 finalS6c",
                                               "2 Title again"};
    EXPECT_EQ(result.order, expected);
    for (const auto& digest : result.digests) {
        const auto recorded = kRecorded.find(digest.first);
        if (recorded == kRecorded.end() || recorded->second != digest.second)
            ADD_FAILURE() << "digest of " << digest.first << ": 0x" << std::hex << digest.second;
    }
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
