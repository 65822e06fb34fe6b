/*
 * Tests for CQxPopupFrame, which borrows an existing control, shows it in a frame placed next to
 * an anchor rectangle, and gives it back to its original parent on close. PopupFixture builds a
 * frame with a holder widget and the control, and expectControlBack checks that the control's
 * parent and geometry are restored and that it is hidden. RecordingCallback logs the
 * IPopupCallback calls in order, so tests can check the CanOpen, Opened, Closed sequence and which
 * OnKeyDown answers close the popup. On close the frame deletes itself through deferred deletion,
 * so tests hold it in a QPointer and flush DeferredDelete events before checking it is gone. A
 * failed CreatePopup deletes it at once.
 */
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <platform/WindowMessages.h>
#include <string>
#include <uikit/QxPopupFrame.h>
#include <vector>

using namespace uikit;

namespace {
// Logs each callback by name. canOpen and keyAnswer let a test refuse the popup or choose how a
// key press is answered.
class RecordingCallback : public IPopupCallback {
public:
    BOOL canOpen = TRUE;
    int keyAnswer = 0;
    std::vector<std::string> calls;
    BOOL CanOpen() override {
        calls.push_back("CanOpen");
        return canOpen;
    }
    void Opened() override { calls.push_back("Opened"); }
    void Closed(BOOL byUser) override { calls.push_back(byUser ? "Closed(TRUE)" : "Closed(FALSE)"); }
    // Returns keyAnswer for every key that reaches it. Escape never does, as
    // EscapeClosesAndIsConsumed checks.
    int OnKeyDown(WPARAM, int, int) override {
        calls.push_back("OnKeyDown");
        return keyAnswer;
    }
    int OnLButtonDown(WPARAM, int, int) override { return 0; }
    int OnLButtonUp(WPARAM, int, int) override { return 0; }
    // Answers with itself for any widget.
    IPopupCallback* FromWindow(QWidget*) override { return this; }
};

// A frame window holding the picker control that the popup borrows.
struct PopupFixture {
    QWidget frame;
    QWidget* holder = new QWidget(&frame);
    QWidget* control = new QWidget(holder);
    // The anchor's bottom edge is at y = 120, so a popup below it with left edges aligned starts
    // at (100, 120).
    QRect anchor{100, 100, 40, 20};
    PopupFixture() {
        frame.resize(400, 300);
        control->setGeometry(5, 6, 120, 80);
        control->setFocusPolicy(Qt::StrongFocus);
        frame.show();
    }
    void expectControlBack() {
        EXPECT_EQ(control->parentWidget(), holder);
        EXPECT_EQ(control->geometry(), QRect(5, 6, 120, 80));
        // isVisibleTo(holder) checks that the control itself was hidden, whatever the state of the
        // frame.
        EXPECT_FALSE(control->isVisibleTo(holder));
    }
};
} // namespace

TEST(QxPopupFrame, PlacementNearTheScreenEdges) {
    const QSize screen(800, 600);
    const QSize control(100, 50);
    struct Case {
        const char* name;
        QRect anchor;
        QPoint want;
    } cases[] = {
        {"below, left edges aligned", QRect(10, 20, 30, 15), QPoint(10, 35)},
        {"bottom-right corner: above, right edges aligned", QRect(760, 580, 40, 20), QPoint(700, 530)},
        {"right edge only", QRect(750, 100, 30, 10), QPoint(680, 110)},
        {"bottom edge only", QRect(100, 570, 30, 10), QPoint(100, 520)},
        {"above would leave the screen: clamped to 0", QRect(0, 20, 10, 570), QPoint(0, 0)},
        {"left of the screen: clamped", QRect(-50, 10, 10, 10), QPoint(0, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PlacePopup takes the anchor, the control size and the screen size. It places the popup
        // below the anchor with left edges aligned, moves it above when it would pass the bottom,
        // right-aligns it when it would pass the right edge, and clamps it to 0. For example,
        // anchor (760, 580, 40, 20): below would end at 650 > 600, so y = 580 - 50 = 530; the
        // right edge 800 - 100 gives x = 700. Anchor (0, 20, 10, 570) gives above y = 20 - 50 =
        // -30, which is clamped to 0.
        EXPECT_EQ(CQxPopupFrame::PlacePopup(c.anchor, control, screen), QRect(c.want, control));
    }
}

TEST(QxPopupFrame, ShowsTheControlAndGivesItBackOnClose) {
    PopupFixture f;
    RecordingCallback callback;
    QPointer<CQxPopupFrame> popup = new CQxPopupFrame;
    // CreatePopup reparents the control into the popup at (0, 0) and sizes the popup to the
    // control's 120 x 80, so the geometry is (100, 120, 120, 80).
    ASSERT_TRUE(popup->CreatePopup(f.control, &f.frame, &f.anchor, &callback));
    EXPECT_EQ(f.control->parentWidget(), popup.data());
    EXPECT_EQ(f.control->pos(), QPoint(0, 0));
    EXPECT_TRUE(f.control->isVisible());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry(), QRect(100, 120, 120, 80));

    popup->ClosePopup(TRUE);
    // A second close is ignored, so Closed appears only once in the log.
    popup->ClosePopup(TRUE); // once only
    f.expectControlBack();
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"CanOpen", "Opened", "Closed(TRUE)"}));
    // Runs the deferred deletion the close scheduled; before this the QPointer would still hold
    // the frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull()) << "the frame deletes itself";
}

TEST(QxPopupFrame, EscapeClosesAndIsConsumed) {
    PopupFixture f;
    RecordingCallback callback;
    QPointer<CQxPopupFrame> popup = new CQxPopupFrame;
    ASSERT_TRUE(popup->CreatePopup(f.control, &f.frame, &f.anchor, &callback));
    // Escape closes the popup and is not passed to OnKeyDown, so the log holds no "OnKeyDown".
    QTest::keyClick(f.control, Qt::Key_Escape);
    EXPECT_TRUE(popup->IsClosed());
    f.expectControlBack();
    EXPECT_EQ(std::count(callback.calls.begin(), callback.calls.end(), "OnKeyDown"), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST(QxPopupFrame, CallbackKeyAnswers) {
    struct Case {
        int answer;
        bool closes;
    } cases[] = {{0, false}, {POPUP_HANDLED, false}, {POPUP_HANDLED_CLOSE, true}, {POPUP_CLOSE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PopupFixture f;
        RecordingCallback callback;
        callback.keyAnswer = c.answer;
        auto* popup = new CQxPopupFrame;
        ASSERT_TRUE(popup->CreatePopup(f.control, &f.frame, &f.anchor, &callback));
        QTest::keyClick(f.control, Qt::Key_A);
        EXPECT_EQ(popup->IsClosed(), c.closes);
        if (!c.closes)
            popup->ClosePopup(FALSE);
        f.expectControlBack();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(QxPopupFrame, CancelModePostsCloseAndWithoutCallbackNothingIsAsked) {
    PopupFixture f;
    QPointer<CQxPopupFrame> popup = new CQxPopupFrame;
    // No frame and no callback: the popup must open without asking CanOpen and without sending any
    // notifications.
    ASSERT_TRUE(popup->CreatePopup(f.control, nullptr, &f.anchor, nullptr));
    // WM_CANCELMODE is sent through the platform message layer to the popup's window handle.
    SendMessageA(platform::ui::hwndFromObject(popup), WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(popup->IsClosed()) << "the close is posted, not done at once";
    // The first call runs the posted close, and the second runs the deletion that the close
    // scheduled.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    f.expectControlBack();
}

TEST(QxPopupFrame, FailuresDeleteTheFrame) {
    PopupFixture f;
    RecordingCallback refusing;
    refusing.canOpen = FALSE;
    QPointer<CQxPopupFrame> noControl = new CQxPopupFrame;
    // A null control fails, and the frame is already gone without any flush of deferred deletions.
    EXPECT_FALSE(noControl->CreatePopup(nullptr, &f.frame, &f.anchor, nullptr));
    EXPECT_TRUE(noControl.isNull());
    QPointer<CQxPopupFrame> refused = new CQxPopupFrame;
    // A CanOpen of FALSE refuses the popup: the control never leaves its holder, and no Opened or
    // Closed follows.
    EXPECT_FALSE(refused->CreatePopup(f.control, &f.frame, &f.anchor, &refusing));
    EXPECT_TRUE(refused.isNull());
    EXPECT_EQ(f.control->parentWidget(), f.holder);
    EXPECT_EQ(refusing.calls, (std::vector<std::string>{"CanOpen"}));
}

TEST(QxPopupFrame, FrameWindowClosingUnderAnOpenPopup) {
    auto* frame = new QWidget;
    auto* control = new QWidget(frame);
    control->resize(50, 40);
    frame->show();
    const QRect anchor(0, 0, 10, 10);
    auto* popup = new CQxPopupFrame;
    ASSERT_TRUE(popup->CreatePopup(control, frame, &anchor, nullptr));
    delete frame; // takes the popup and the control with it
    // Runs any events still pending after the deletion. The test has no assertion and passes when
    // this returns.
    QCoreApplication::processEvents();
}
