// Object handles: what a handle finds while its object lives, and after.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Collision_CollisionBuffer.h"
#include "Core_Object.h"
#include "Orvane_ObjectHandle.h"

using Orvane::ObjectHandles;

namespace {

struct Thing : Core::Object {};
struct OtherThing : Core::Object {};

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
            ASSERT_NE(live[i], Collision2D::kNoUserId);
            ASSERT_EQ(dead.count(live[i]), 0u) << "a dead handle came back within 40 reuses";
        }
    }
    for (int32_t handle : dead) EXPECT_EQ(ObjectHandles::Find(handle), nullptr);
    for (std::size_t i = 0; i < things.size(); ++i) {
        EXPECT_EQ(ObjectHandles::Find(live[i]), &things[i]);
        ObjectHandles::Unregister(live[i]);
    }
}
