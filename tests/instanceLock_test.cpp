// One app a documents folder: the lock is refused while another holds it,
// and free again once its holder is gone.
#include <gtest/gtest.h>

#include <optional>

#include "platform/InstanceLock.h"
#include "support/test_support.h"

TEST(InstanceLock, OneHolderAFolderUntilItLetsGo) {
    testsupport::TempDir a, b;
    std::optional<engine::InstanceLock> first;
    {
        auto taken = engine::InstanceLock::take(a.path());
        ASSERT_TRUE(taken.ok()) << taken.error();
        first.emplace(std::move(taken.value()));
    }
    auto second = engine::InstanceLock::take(a.path());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "another instance of the app is using the documents folder " + a.path());
    EXPECT_TRUE(engine::InstanceLock::take(b.path()).ok());  // another folder is free
    first.reset();
    EXPECT_TRUE(engine::InstanceLock::take(a.path()).ok());
    // A folder not made yet is made.
    EXPECT_TRUE(engine::InstanceLock::take(b.file("new/docs")).ok());
}
