/*
 * Tests CommandRouter and CommandTarget. The router asks the targets of its chain in order, and
 * the first one with a handler runs the command. Update handlers decide whether a command is
 * enabled, a command with only a run handler counts as enabled, and one with neither counts as
 * disabled. Actions and execute refuse disabled commands, and attached menus refresh their actions
 * just before they show. Further tests cover an OnCmdMsg override that routes to another target
 * first, and conversion between ACCEL entries and QKeySequence in both directions.
 */
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <platform/CommandRouter.h>
#include <platform/VirtualKeys.h>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// ID_TOOL_FIRST through ID_TOOL_LAST is served by one range handler, and ID_MODE_DROPDOWN has no
// handler on any target.
constexpr UINT ID_FILE_OPEN = 57601, ID_FULLSCREEN = 32788, ID_NAVIGATION = 32899, ID_START_GAME = 32974,
               ID_TOOL_FIRST = 32862, ID_TOOL_LAST = 32880, ID_ABOUT = 57664, ID_MODE_DROPDOWN = 32830;

// The view, the frame and the application, each logging what it ran.
struct Chain : ::testing::Test {
    CommandTarget view, frame, app;
    CommandRouter router;
    std::vector<std::string> log;
    bool sceneLoaded = false;
    bool navigation = false;

    void SetUp() override {
        // ID_FILE_OPEN is handled by the view, the frame and the application alike, so the log
        // shows which target in the chain won.
        view.onCommand(ID_FILE_OPEN, [this] { log.push_back("view open"); });
        view.onCommand(ID_FULLSCREEN, [this] { log.push_back("view fullscreen"); });
        view.onUpdate(ID_FULLSCREEN, [this](CCmdUI* ui) { ui->Enable(sceneLoaded); });
        view.onCommand(ID_NAVIGATION, [this] { navigation = !navigation; });
        view.onUpdate(ID_NAVIGATION, [this](CCmdUI* ui) {
            ui->Enable(sceneLoaded);
            ui->SetCheck(navigation);
        });
        frame.onCommand(ID_FILE_OPEN, [this] { log.push_back("frame open"); });
        frame.onCommandRange(ID_TOOL_FIRST, ID_TOOL_LAST, [this](UINT id) {
            log.push_back("tool " + std::to_string(id - ID_TOOL_FIRST));
        });
        frame.onCommand(ID_START_GAME, [this] { log.push_back("frame start"); });
        frame.onUpdate(ID_START_GAME, [this](CCmdUI* ui) {
            ui->Enable(sceneLoaded);
            ui->SetText(sceneLoaded ? "&Start Zor..." : "&Start Zor (no level)");
        });
        app.onCommand(ID_ABOUT, [this] { log.push_back("app about"); });
        app.onCommand(ID_FILE_OPEN, [this] { log.push_back("app open"); });
        // The targets are asked in this order, view first.
        router.setChain({&view, &frame, &app});
    }
};

TEST_F(Chain, TheViewHandlesFirstThenTheFrameThenTheApplication) {
    EXPECT_TRUE(router.execute(ID_FILE_OPEN));
    // This reaches the frame's range handler, which logs the offset from ID_TOOL_FIRST: 3.
    EXPECT_TRUE(router.execute(ID_TOOL_FIRST + 3));
    EXPECT_TRUE(router.execute(ID_ABOUT));
    // No target handles this id, so execute returns false and nothing is logged.
    EXPECT_FALSE(router.execute(ID_MODE_DROPDOWN));
    EXPECT_EQ(log, (std::vector<std::string>{"view open", "tool 3", "app about"}));

    // setChain replaces the whole chain, so the frame is now first.
    router.setChain({&frame, &app}); // no view (as before the view exists)
    log.clear();
    router.execute(ID_FILE_OPEN);
    EXPECT_EQ(log, (std::vector<std::string>{"frame open"}));
}

TEST_F(Chain, UpdateHandlersDecideAndUnhandledCommandsAreDisabled) {
    struct Case {
        UINT id;
        bool loaded;
        bool enabled;
    } cases[] = {
        {ID_FULLSCREEN, false, false}, {ID_FULLSCREEN, true, true},     {ID_FILE_OPEN, false, true},
        {ID_TOOL_LAST, false, true},   {ID_MODE_DROPDOWN, true, false}, {ID_START_GAME, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sceneLoaded = c.loaded;
        CCmdUI ui(c.id);
        router.update(ui);
        ASSERT_TRUE(ui.enabled().has_value());
        EXPECT_EQ(*ui.enabled(), c.enabled);
    }
}

TEST_F(Chain, ADisabledCommandDoesNotRunEvenThroughItsAction) {
    // The action carries its id in data() and is registered, so router.action can look it up by
    // id.
    QAction* fullscreen = router.addAction(ID_FULLSCREEN, "&Fullscreen Preview", QKeySequence(Qt::Key_F9));
    EXPECT_EQ(fullscreen->data().toUInt(), ID_FULLSCREEN);
    EXPECT_EQ(router.action(ID_FULLSCREEN), fullscreen);
    fullscreen->trigger(); // the action was never updated, but the state is asked first
    EXPECT_TRUE(log.empty());
    // execute also checks the update state first and returns false for a disabled command.
    EXPECT_FALSE(router.execute(ID_FULLSCREEN));
    sceneLoaded = true;
    // Pushes the current update results into the enabled state of every action.
    router.updateAllActions();
    EXPECT_TRUE(fullscreen->isEnabled());
    fullscreen->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"view fullscreen"}));
}

TEST_F(Chain, MenusAreUpdatedBeforeTheyShow) {
    QMenu menu;
    QMenu* sub = menu.addMenu("Sub");
    menu.addAction(router.addAction(ID_FULLSCREEN, "Fullscreen"));
    menu.addSeparator();
    menu.addAction(router.addAction(ID_START_GAME, "Start"));
    sub->addAction(router.addAction(ID_NAVIGATION, "Navigation"));
    sub->addAction(router.addAction(ID_MODE_DROPDOWN, "Mode"));
    // From now on, aboutToShow on the menu refreshes its actions, including those in the submenu.
    router.attachMenu(&menu);

    emit menu.aboutToShow();
    EXPECT_FALSE(router.action(ID_FULLSCREEN)->isEnabled());
    EXPECT_FALSE(router.action(ID_START_GAME)->isEnabled());
    // SetText in the update handler replaces the action's text.
    EXPECT_EQ(router.action(ID_START_GAME)->text(), "&Start Zor (no level)");
    EXPECT_FALSE(router.action(ID_NAVIGATION)->isEnabled());
    // Mode has no handler anywhere, so it is disabled whatever sceneLoaded is.
    EXPECT_FALSE(router.action(ID_MODE_DROPDOWN)->isEnabled());

    sceneLoaded = true;
    emit menu.aboutToShow();
    EXPECT_TRUE(router.action(ID_FULLSCREEN)->isEnabled());
    EXPECT_TRUE(router.action(ID_START_GAME)->isEnabled());
    EXPECT_EQ(router.action(ID_START_GAME)->text(), "&Start Zor...");
    EXPECT_TRUE(router.action(ID_NAVIGATION)->isEnabled());
    EXPECT_FALSE(router.action(ID_NAVIGATION)->isChecked());

    // Running a command updates the actions, so the check mark follows at once.
    router.action(ID_NAVIGATION)->trigger();
    EXPECT_TRUE(navigation);
    // The action became checkable once SetCheck was called for it.
    EXPECT_TRUE(router.action(ID_NAVIGATION)->isCheckable());
    EXPECT_TRUE(router.action(ID_NAVIGATION)->isChecked());
}

// A frame that routes through its own override, as the main frame's OnCmdMsg does.
struct RoutingFrame : CommandTarget {
    CommandTarget* view = nullptr;
    // The router only knows the frame. This override asks the view first and falls back to the
    // frame's own handlers.
    bool OnCmdMsg(UINT id, CommandCode code, CCmdUI* ui) override {
        if (view && view->OnCmdMsg(id, code, ui))
            return true;
        return CommandTarget::OnCmdMsg(id, code, ui);
    }
};

TEST(CommandTargetTest, AnOverrideCanRouteToTheViewFirst) {
    CommandTarget view;
    RoutingFrame frame;
    std::string ran;
    view.onCommand(1, [&] { ran = "view"; });
    frame.onCommand(1, [&] { ran = "frame"; });
    frame.onCommand(2, [&] { ran = "frame 2"; });
    frame.view = &view;
    CommandRouter router;
    router.setChain({&frame});
    router.execute(1);
    EXPECT_EQ(ran, "view");
    router.execute(2);
    EXPECT_EQ(ran, "frame 2");
    // hasHandler reports whether any target in the chain would run the id.
    EXPECT_TRUE(router.hasHandler(2));
    EXPECT_FALSE(router.hasHandler(3));
}

TEST(AcceleratorTest, TableEntriesAndShortcutsConvertBothWays) {
    struct Case {
        ACCEL accel;
        const char* portable;
    } cases[] = {
        {{FVIRTKEY | FCONTROL, 'Q', ID_NAVIGATION}, "Ctrl+Q"},
        {{FVIRTKEY, VK_F9, ID_FULLSCREEN}, "F9"},
        {{FVIRTKEY | FSHIFT | FALT, VK_DELETE, 1}, "Alt+Shift+Del"},
        {{FVIRTKEY | FCONTROL, VK_NUMPAD5, 2}, "Ctrl+Num+5"},
        {{FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, 3}, "Ctrl+Shift+="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portable);
        const QKeySequence seq = keySequenceFromAccel(c.accel);
        EXPECT_EQ(seq.toString(QKeySequence::PortableText).toStdString(), c.portable);
        ACCEL back{};
        ASSERT_TRUE(accelFromKeySequence(seq, c.accel.cmd, back));
        EXPECT_EQ(back.key, c.accel.key);
        EXPECT_EQ(back.cmd, c.accel.cmd);
        // The converted entry may carry the extra FNOINVERT flag, so it is masked off before
        // comparing.
        EXPECT_EQ(back.fVirt & ~FNOINVERT, c.accel.fVirt);
    }
    // Character entries: a letter, and a control character meaning Ctrl and its letter.
    EXPECT_EQ(keySequenceFromAccel({0, 'a', 1}).toString(QKeySequence::PortableText), "A");
    EXPECT_EQ(keySequenceFromAccel({0, 3, 1}).toString(QKeySequence::PortableText), "Ctrl+C");
    // A virtual key with no shortcut form gives an empty sequence.
    EXPECT_TRUE(keySequenceFromAccel({FVIRTKEY, 0x07, 1}).isEmpty());
    ACCEL unused{};
    // A key with no accelerator form, and a sequence of more than one chord, are both refused.
    EXPECT_FALSE(accelFromKeySequence(QKeySequence(Qt::Key_VolumeUp), 1, unused));
    EXPECT_FALSE(accelFromKeySequence(QKeySequence("Ctrl+A, B"), 1, unused));
}

} // namespace
