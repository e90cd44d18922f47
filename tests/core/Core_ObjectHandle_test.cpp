// Object handles: what a handle finds while its object lives, and after;
// slots that retire before their generation wraps; a full table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "PAL_System.h"

using Core::ObjectHandles;

namespace {

struct Thing : Core::Object {};
struct OtherThing : Core::Object {};

// Collects the engine log while it lives.
struct LogCapture {
    LogCapture() {
        PAL::SetLogHandler([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { PAL::SetLogHandler(nullptr); }
    std::vector<std::string> lines;
};

uint32_t SlotOf(int32_t handle) { return static_cast<uint32_t>(handle) & ObjectHandles::kMaxSlot; }
uint32_t GenerationOf(int32_t handle) { return static_cast<uint32_t>(handle) >> ObjectHandles::kSlotBits; }

}  // namespace

TEST(ObjectHandles, AHandleFindsItsObjectOnlyWhileItIsRegistered) {
    Thing thing;
    OtherThing other;
    const int32_t handle = ObjectHandles::Register(&thing);
    const int32_t otherHandle = ObjectHandles::Register(&other);
    ASSERT_GT(handle, 0);
    EXPECT_NE(handle, otherHandle);
    EXPECT_EQ(ObjectHandles::Find(handle), &thing);
    EXPECT_EQ(ObjectHandles::Lookup<Thing>(handle), &thing);
    EXPECT_EQ(ObjectHandles::Lookup<OtherThing>(handle), nullptr) << "another class finds nothing";

    ObjectHandles::Unregister(handle);
    EXPECT_EQ(ObjectHandles::Find(handle), nullptr);
    ObjectHandles::Unregister(handle);  // again: ignored
    EXPECT_EQ(ObjectHandles::Find(otherHandle), &other);
    ObjectHandles::Unregister(otherHandle);

    for (int32_t never : {0, -1, -handle, 0x7FFFFFFF}) EXPECT_EQ(ObjectHandles::Find(never), nullptr) << never;
}

TEST(ObjectHandles, ReusedSlotsGiveNewHandlesAndOldOnesStayDead) {
    // Register and free many objects: every handle is positive, none equals
    // the collision buffer's "no user id" mark, and none handed out while
    // another is live is ever the same as an earlier dead one that still
    // gets looked up.
    std::vector<Thing> things(64);
    std::set<int32_t> dead;
    int32_t live[64] = {};
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < things.size(); ++i) {
            if (live[i]) {
                ObjectHandles::Unregister(live[i]);
                dead.insert(live[i]);
            }
            live[i] = ObjectHandles::Register(&things[i]);
            ASSERT_GT(live[i], 0);
            ASSERT_NE(live[i], ObjectHandles::kNeverHandedOut);
            ASSERT_EQ(dead.count(live[i]), 0u) << "a dead handle came back within 40 reuses";
        }
    }
    for (int32_t handle : dead) EXPECT_EQ(ObjectHandles::Find(handle), nullptr);
    for (std::size_t i = 0; i < things.size(); ++i) {
        EXPECT_EQ(ObjectHandles::Find(live[i]), &things[i]);
        ObjectHandles::Unregister(live[i]);
    }
}

// One object registered and freed over and over: the slot it starts on
// comes round again and again until its generations run out, and is then
// retired. A handle never comes back, so an old one can never find the
// new object (an 11-bit generation that wrapped gave the first handle back
// after 2,048 uses of the slot).
TEST(ObjectHandles, ASlotRetiresBeforeItsGenerationWouldWrap) {
    Thing thing;
    const int32_t first = ObjectHandles::Register(&thing);
    ObjectHandles::Unregister(first);
    std::set<int32_t> seen{first};
    uint32_t lastGeneration = GenerationOf(first);
    // Enough turns for the slot to use every generation with up to 63
    // other freed slots queued before it.
    const int turns = 64 * static_cast<int>(ObjectHandles::kLastGeneration + 1);
    for (int i = 0; i < turns; ++i) {
        const int32_t handle = ObjectHandles::Register(&thing);
        ASSERT_GT(handle, 0);
        ASSERT_TRUE(seen.insert(handle).second) << "handle " << handle << " came back after " << i << " turns";
        if (SlotOf(handle) == SlotOf(first)) lastGeneration = GenerationOf(handle);
        ObjectHandles::Unregister(handle);
    }
    EXPECT_EQ(lastGeneration, ObjectHandles::kLastGeneration) << "the slot served every generation";
    EXPECT_EQ(ObjectHandles::Find(first), nullptr);
}

// At 2^20 live handles the table has no slot left: a new handle is refused
// with one line in the log (not one per attempt), an object that asks in its
// constructor is refused as if memory had run out, and a freed handle makes
// room again.
TEST(ObjectHandles, AFullTableRefusesNewObjects) {
    LogCapture log;
    Thing thing;
    std::vector<int32_t> handles;
    handles.reserve(ObjectHandles::kMaxSlot);
    for (;;) {
        const int32_t handle = ObjectHandles::Register(&thing);
        if (handle == 0) break;
        handles.push_back(handle);
        ASSERT_LE(handles.size(), static_cast<std::size_t>(ObjectHandles::kMaxSlot));
    }
    // About 2^20: less the slots that other tests of this process retired.
    EXPECT_GE(handles.size(), static_cast<std::size_t>(ObjectHandles::kMaxSlot) - 4096);
    EXPECT_EQ(ObjectHandles::GetLiveCount(), static_cast<int32_t>(handles.size()));
    EXPECT_EQ(ObjectHandles::Register(&thing), 0);
    EXPECT_THROW(ObjectHandles::RegisterNew(&thing), Core::BadAllocation);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];

    ObjectHandles::Unregister(handles.back());
    handles.pop_back();
    const int32_t again = ObjectHandles::RegisterNew(&thing);
    EXPECT_GT(again, 0);
    handles.push_back(again);
    for (int32_t handle : handles) ObjectHandles::Unregister(handle);
    EXPECT_EQ(ObjectHandles::GetLiveCount(), 0);
}

// A script handle is taken on first use, kept while its owner lives and
// given back with it; a copy of the owner is another object.
TEST(ObjectHandles, ALazyHandleIsTakenOnFirstUseAndGoesWithItsOwner) {
    struct Owned : Core::Object {
        Core::LazyHandle handle;
    };
    const int32_t liveBefore = ObjectHandles::GetLiveCount();
    int32_t handle = 0;
    {
        Owned owned;
        EXPECT_EQ(ObjectHandles::GetLiveCount(), liveBefore) << "nothing taken before a script sees it";
        handle = owned.handle.Of(&owned);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(owned.handle.Of(&owned), handle);
        EXPECT_EQ(ObjectHandles::Lookup<Owned>(handle), &owned);

        Owned copy(owned);
        const int32_t copyHandle = copy.handle.Of(&copy);
        EXPECT_NE(copyHandle, handle);
        EXPECT_EQ(ObjectHandles::Lookup<Owned>(copyHandle), &copy);
    }
    EXPECT_EQ(ObjectHandles::Find(handle), nullptr);
    EXPECT_EQ(ObjectHandles::GetLiveCount(), liveBefore);
}
