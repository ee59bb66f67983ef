// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Each test starts with the hook installed and no component, as the program does.
class InstanceCheckTest : public ::testing::Test {
  protected:
    void SetUp() override { InstanceCheckStartup(); }
    void TearDown() override { NewInstanceHook = nullptr; }
};

TEST_F(InstanceCheckTest, WithoutHookEveryNewCopyIsRefused) {
    NewInstanceHook = nullptr;
    EXPECT_EQ(UtilWindowProc(7, u"mk"), ReplyRefuse);
}

TEST_F(InstanceCheckTest, WithoutComponentEveryNewCopyIsAllowed) {
    EXPECT_EQ(UtilWindowProc(7, u"mk"), ReplyAllow);
}

TEST_F(InstanceCheckTest, ComponentWithoutHandlerRefusesSilently) {
    TInstanceCheck check;
    EXPECT_EQ(UtilWindowProc(7, u"mk -auto"), ReplyRefuse);
}

TEST_F(InstanceCheckTest, HandlerGetsProcessIdAndSplitItemsAndDecides) {
    TInstanceCheck check;
    std::uint32_t seenId = 0;
    QStringList seenParams;
    std::optional<bool> allowOnEntry;
    bool decision = false;
    check.OnNewInstance = [&](TInstanceCheck* sender, std::uint32_t id, StringList& params,
                              bool& allow, OutcomeReply&) {
        EXPECT_EQ(sender, &check);
        seenId = id;
        seenParams = params.Items();
        allowOnEntry = allow;
        allow = decision;
    };
    EXPECT_EQ(UtilWindowProc(4711, u"\"/opt/my app/mk\"   -auto"), ReplyRefuse);
    EXPECT_EQ(seenId, 4711u);
    EXPECT_EQ(seenParams, QStringList({"/opt/my app/mk", "-auto"}));
    EXPECT_EQ(allowOnEntry, false);

    decision = true;
    EXPECT_EQ(UtilWindowProc(4712, u"mk"), ReplyAllow);
    EXPECT_EQ(seenId, 4712u);
}

// A handler that takes the outcome reply promises the new copy a second reply; the one it
// sends reaches the connection, and letting the copy run needs no outcome.
TEST_F(InstanceCheckTest, TakenOutcomeIsPromisedInTheFirstReplyAndSentLater) {
    TInstanceCheck check;
    OutcomeReply::Send kept;
    const struct {
        bool take;
        bool allow;
        std::uint32_t first;
    } cases[] = {
        {false, false, ReplyRefuse},
        {true, false, ReplyRefuseOutcomeFollows},
        {true, true, ReplyAllow},
        {false, true, ReplyAllow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "take " << c.take << " allow " << c.allow);
        kept = {};
        check.OnNewInstance = [&](TInstanceCheck*, std::uint32_t, StringList&, bool& allow,
                                  OutcomeReply& outcome) {
            EXPECT_FALSE(outcome.Taken());
            if (c.take) kept = outcome.Take();
            allow = c.allow;
        };
        std::vector<std::uint32_t> sent;
        EXPECT_EQ(
            UtilWindowProc(5, u"mk -next", [&](std::uint32_t reply) { sent.push_back(reply); }),
            c.first);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(bool(kept), c.take);
        if (kept) kept(OutcomeDone);
        EXPECT_EQ(sent,
                  c.take ? std::vector<std::uint32_t>{OutcomeDone} : std::vector<std::uint32_t>{});
    }
    // Without a connection the taken reply goes nowhere, and calling it is safe.
    check.OnNewInstance = [&](TInstanceCheck*, std::uint32_t, StringList&, bool&,
                              OutcomeReply& outcome) { kept = outcome.Take(); };
    EXPECT_EQ(UtilWindowProc(6, u"mk -quit"), ReplyRefuseOutcomeFollows);
    ASSERT_TRUE(kept);
    kept(OutcomeFailed);
}

TEST_F(InstanceCheckTest, DispatchResetsAllowBeforeAskingTheComponent) {
    TInstanceCheck check;
    bool allow = true;
    OutcomeReply outcome;
    DispatchNewInstance(1, "mk", allow, outcome);
    EXPECT_FALSE(allow);
}

TEST_F(InstanceCheckTest, HandlerErrorReachesTheCaller) {
    TInstanceCheck check;
    check.OnNewInstance = [](TInstanceCheck*, std::uint32_t, StringList&, bool&, OutcomeReply&) {
        throw std::runtime_error("kaputt");
    };
    EXPECT_THROW(UtilWindowProc(1, u"mk"), std::runtime_error);
    // The component stays usable for the next hand-over.
    check.OnNewInstance = [](TInstanceCheck*, std::uint32_t, StringList&, bool& allow,
                             OutcomeReply&) { allow = true; };
    EXPECT_EQ(UtilWindowProc(2, u"mk"), ReplyAllow);
}

TEST_F(InstanceCheckTest, SecondComponentFailsAndTheFirstKeepsAnswering) {
    TInstanceCheck first;
    first.OnNewInstance = [](TInstanceCheck*, std::uint32_t, StringList&, bool& allow,
                             OutcomeReply&) { allow = true; };
    try {
        TInstanceCheck second;
        FAIL() << "a second component was created";
    } catch (const ECreateError& error) {
        EXPECT_STREQ(error.what(),
                     "Es kann nur ein einziges TInstanceCheck-Objekt erstellt werden");
    }
    EXPECT_EQ(UtilWindowProc(3, u"mk"), ReplyAllow);
}

TEST_F(InstanceCheckTest, DestroyedComponentMakesRoomForANewOne) {
    { TInstanceCheck first; }
    EXPECT_EQ(UtilWindowProc(3, u"mk"), ReplyAllow);
    TInstanceCheck next;
    EXPECT_EQ(UtilWindowProc(3, u"mk"), ReplyRefuse);
}

TEST_F(InstanceCheckTest, ComponentDiesWithItsOwner) {
    auto* owner = new QObject;
    new TInstanceCheck(owner);
    EXPECT_EQ(UtilWindowProc(3, u"mk"), ReplyRefuse);
    delete owner;
    EXPECT_EQ(UtilWindowProc(3, u"mk"), ReplyAllow);
}

}  // namespace
