/*
 * Carries out the input and inspection steps of a script on the main frame's scene view.
 * RunInputStep checks the verb against its list and returns false for any other verb, so the
 * caller can report it; for listed verbs it sets `ok` and returns true, having called the
 * context's fail on any failure. Mouse steps turn "PANE FX FY" into a point inside that pane's
 * view rectangle and send synthetic Qt events straight to the view. Key steps inject DirectInput
 * codes into the view's input source and advance idle frames so the view reads them. Inspection
 * steps log the camera, panes, selection, objects or window state, or fail when a value differs
 * from the expected one.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <charconv>
#include <cstdio>
#include <platform/DirectInput.h>
#include <platform/GamePaths.h>
#include <platform/InputSource.h>
#include <scene/SceneProfile.h>
#include <scene/items/Billboard.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <shell/MainFrame.h>
#include <shell/PngFile.h>
#include <shell/ScreenPixels.h>
#include <shell/ScriptedInputSteps.h>
#include <sstream>
#include <vector>

namespace shell {

namespace {

// Words are split on any whitespace, so repeated spaces never produce empty words.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A single digit from 0 to 3 picks a pane directly; otherwise the pane's projection name is
// compared without regard to case, and -1 means no pane matched.
int paneIndex(const CSceneView& view, const std::string& name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '3')
        return name[0] - '0';
    for (int i = 0; i < 4; ++i)
        if (platform::caseFoldKey(ProjectionName(view.m_panes[i].nProjection)) == platform::caseFoldKey(name))
            return i;
    return -1;
}

// Modifier words are read from index `from` on, in any order and any case; unknown words are
// ignored, so "shift ctrl" gives both.
Qt::KeyboardModifiers modifiersOf(const std::vector<std::string>& w, std::size_t from) {
    Qt::KeyboardModifiers m;
    for (std::size_t i = from; i < w.size(); ++i) {
        const std::string k = platform::caseFoldKey(w[i]);
        if (k == "shift")
            m |= Qt::ShiftModifier;
        else if (k == "ctrl")
            m |= Qt::ControlModifier;
        else if (k == "alt")
            m |= Qt::AltModifier;
    }
    return m;
}

// The DirectInput code of a key name ("W", "ESCAPE", "LSHIFT", "F2", "UP", "2", ...), 0 when unknown.
BYTE dikOf(const std::string& name) {
    // Named keys are matched first, in upper case, so "escape" and "Escape" give the same code as
    // "ESCAPE".
    static const std::pair<const char*, BYTE> named[] = {
        {"ESCAPE", DIK_ESCAPE}, {"LSHIFT", DIK_LSHIFT}, {"SPACE", 0x39}, {"LEFT", 0xCB}, {"RIGHT", 0xCD},
        {"UP", 0xC8},           {"DOWN", 0xD0},         {"F1", 0x3B},    {"F2", 0x3C},   {"F3", 0x3D},
        {"F4", 0x3E},           {"F5", 0x3F},           {"F9", 0x43},
    };
    const std::string upper = platform::asciiUpperCase(name);
    for (const auto& [n, code] : named)
        if (upper == n)
            return code;
    // The letter at position i of this string has its code at position i of letterCodes; both
    // tables have 26 entries.
    static const char letters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
    static const BYTE letterCodes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                       0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                       0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    if (upper.size() == 1) {
        for (int i = 0; letters[i]; ++i)
            if (letters[i] == upper[0])
                return letterCodes[i];
        // Digits are computed rather than listed: '1' to '9' give 2 to 10, e.g. '3' gives 4, and
        // '0' has its own code.
        if (upper[0] >= '1' && upper[0] <= '9')
            return BYTE(upper[0] - '1' + 2);
        if (upper[0] == '0')
            return 0x0B;
    }
    return 0;
}

// Scripts and logs write numbers with a point, whatever decimal separator the user's locale
// (which Qt sets) has: a script says 0.5 in a Turkish or German session too.
double scriptNumber(const std::string& word) {
    // A word that does not start with a number leaves the value at 0, and text after the number is
    // ignored, so "0.5x" reads as 0.5.
    double value = 0;
    std::from_chars(word.data(), word.data() + word.size(), value);
    return value;
}

std::string positionText(const float p[3]) {
    std::string text;
    char number[64];
    for (int a = 0; a < 3; ++a) {
        // Each coordinate is written with three decimals: {1.5, 0, -2.25} becomes "1.500 0.000
        // -2.250".
        const auto end = std::to_chars(number, number + sizeof number, p[a], std::chars_format::fixed, 3).ptr;
        text.append(a ? " " : "").append(number, end);
    }
    return text;
}

std::string nameOf(const char* name) {
    // Items without a name are shown as "?".
    return name ? name : "?";
}

std::string describe(const CSelectionItem& node) {
    void* item = node.GetItem();
    // The item pointer is cast according to the node's type; polygons are described by the name of
    // their owner.
    switch (node.GetType()) {
    case SELITEM_POLYGON:
        return "polygon of " + nameOf(node.GetOwner() ? node.GetOwner()->GetName() : nullptr);
    case SELITEM_OBJECT: {
        auto* o = static_cast<CZorObject2*>(item);
        return "object " + nameOf(o->GetName()) + " at " + positionText(o->m_vPosition);
    }
    case SELITEM_LIGHT:
        return "light at " + positionText(static_cast<CZorLight2*>(item)->m_vPosition);
    case SELITEM_PARTICLEGENERATOR:
        return "particle generator at " +
               positionText(static_cast<CZorParticleGenerator*>(item)->m_vPosition);
    case SELITEM_SOUNDOBJECT:
        return "sound at " + positionText(static_cast<CZorSoundObject*>(item)->m_vPosition);
    case SELITEM_SPAWNPOINT:
        return "spawn point at " + positionText(static_cast<CZorSpawnPoint2*>(item)->m_vPosition);
    default:
        return "item";
    }
}

// Groups the step helpers that need the context for failures and the view for panes, events,
// frames and input.
class Steps {
public:
    Steps(ScriptContext& c, CSceneView& v) : m_c(c), m_view(v) {}

    // A point of a pane from "PANE FX FY" at w[first].
    bool point(const std::vector<std::string>& w, std::size_t first, QPoint& out) {
        // Three words are needed from `first` on: the pane and its two fractions.
        if (w.size() < first + 3) {
            m_c.fail("a pane and a point are needed");
            return false;
        }
        const int pane = paneIndex(m_view, w[first]);
        if (pane < 0) {
            m_c.fail("unknown pane " + w[first]);
            return false;
        }
        const RECT& r = m_view.m_panes[pane].rcView;
        const double fx = scriptNumber(w[first + 1]), fy = scriptNumber(w[first + 2]);
        // The fractions are taken within the pane's view rectangle and truncated: with left 100,
        // right 300 and fx 0.25, x becomes 150; they are not clamped, so values outside 0..1 fall
        // outside the pane.
        out = QPoint(int(r.left + fx * (r.right - r.left)), int(r.top + fy * (r.bottom - r.top)));
        return true;
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods) {
        // The event goes straight to the view with sendEvent and is handled before this returns;
        // the global position is mapped from the view.
        QMouseEvent event(type, QPointF(at), QPointF(m_view.mapToGlobal(at)), button, held, mods);
        QApplication::sendEvent(&m_view, &event);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Each frame is one run of the view's idle handler, followed by event processing that
            // leaves out user input.
            m_view.OnIdleFrame();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

    // The key is held for heldFrames frames, then released, and one more frame lets the view see
    // the release.
    bool key(const std::string& name, int heldFrames) {
        const BYTE code = dikOf(name);
        platform::input::InputSource* input = m_view.InputSource();
        if (!code || !input) {
            m_c.fail(!code ? "unknown key " + name : "the view has no input");
            return false;
        }
        // The devices read the keyboard of the active window only, as a person's keys would be.
        if (!m_view.isActiveWindow()) {
            m_view.window()->activateWindow();
            for (int i = 0; i < 50 && !m_view.isActiveWindow(); ++i)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        input->injectKey(code, true);
        frames(heldFrames);
        input->injectKey(code, false);
        frames(1);
        return true;
    }

    bool menuKey(const std::string& name) {
        // The menu is awaited for up to 50 rounds of 20 ms, since a menu opened by "rclick"
        // appears only after the event loop runs.
        QWidget* popup = QApplication::activePopupWidget();
        for (int i = 0; i < 50 && !popup; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            popup = QApplication::activePopupWidget();
        }
        if (!popup) {
            m_c.fail("no menu is open");
            return false;
        }
        static const std::pair<const char*, int> keys[] = {
            {"escape", Qt::Key_Escape}, {"return", Qt::Key_Return}, {"down", Qt::Key_Down},
            {"up", Qt::Key_Up},         {"left", Qt::Key_Left},     {"right", Qt::Key_Right}};
        int code = 0;
        QString text;
        for (const auto& [n, k] : keys)
            if (platform::caseFoldKey(name) == n)
                code = k;
        // Any single character is sent as a letter key with that character as its text, e.g. "n"
        // as Qt::Key_N with text "n".
        if (!code && name.size() == 1) {
            text = QString::fromStdString(name);
            code = Qt::Key_A + (platform::asciiUpperCase(name)[0] - 'A');
        }
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(popup, &press);
        return true;
    }

    ScriptContext& m_c;
    CSceneView& m_view;
};

} // namespace

// The shown top-level window of that title, waited for a little as a window manager maps it.
static QWidget* visibleWindow(const std::string& title) {
    // Up to 50 rounds of 20 ms are given for the title to match exactly on a visible top-level
    // window.
    for (int i = 0; i < 50; ++i) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().toStdString() == title)
                return w;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return nullptr;
}

bool RunInputStep(ScriptContext& c, const std::string& verb, const std::string& rest, bool& ok) {
    static const char* const verbs[] = {"click",
                                        "rclick",
                                        "wheel",
                                        "down",
                                        "move",
                                        "up",
                                        "drag",
                                        "hold",
                                        "press",
                                        "menu-key",
                                        "camera",
                                        "current-module",
                                        "panes",
                                        "selection",
                                        "expect-game-mode",
                                        "expect-navigation",
                                        "expect-pane",
                                        "profile",
                                        "screenshot-screen",
                                        "count-screen-pixels",
                                        "expect-window",
                                        "window-key",
                                        "object",
                                        "pane-box"};
    // For a verb not in the list, false is returned and `ok` is left untouched, so the caller
    // reports an unknown step.
    bool known = false;
    for (const char* v : verbs)
        known = known || verb == v;
    if (!known)
        return false;
    // From here on the function always returns true; `ok` stays false unless the step succeeds.
    ok = false;
    CSceneView* view = c.frame.View();
    if (!view) {
        c.fail("no view");
        return true;
    }
    Steps s(c, *view);
    const std::vector<std::string> w = words(rest);
    QPoint at;
    // "click" sends a press and a release at one point, while "down", "move" and "up" send one
    // event each, so a script can build its own drag; modifiers follow the three point words.
    if (verb == "click" || verb == "down" || verb == "move" || verb == "up") {
        if (!s.point(w, 0, at))
            return true;
        const Qt::KeyboardModifiers mods = modifiersOf(w, 3);
        if (verb == "click" || verb == "down")
            s.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        if (verb == "move")
            s.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, mods);
        if (verb == "click" || verb == "up")
            s.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
        ok = true;
    } else if (verb == "drag") {
        QPoint to;
        // The second point reuses the first pane word with words 3 and 4, so both ends lie in the
        // same pane, e.g. "drag 0 0.1 0.1 0.9 0.9 shift".
        if (w.size() < 5 || !s.point(w, 0, at) || !s.point({w[0], w[3], w[4]}, 0, to)) {
            if (w.size() < 5)
                c.fail("drag needs a pane and two points");
            return true;
        }
        const Qt::KeyboardModifiers mods = modifiersOf(w, 5);
        s.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        // Eight moves lead from start to end: from (0,0) to (80,40) the first move is at (10,5)
        // and the eighth at (80,40).
        for (int i = 1; i <= 8; ++i)
            s.mouse(QEvent::MouseMove, at + (to - at) * i / 8, Qt::NoButton, Qt::LeftButton, mods);
        s.mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
        ok = true;
    } else if (verb == "rclick") {
        if (!s.point(w, 0, at))
            return true;
        // The menu runs its own loop: the release comes from the event loop, so the next
        // steps run while the menu is open.
        QPointer<CSceneView> target(view);
        const QPoint global = view->mapToGlobal(at);
        QTimer::singleShot(0, view, [target, at, global] {
            if (!target)
                return;
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), Qt::RightButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target.data(), &release);
        });
        // The step ends here: the menu opens first from the queue, the next step runs in its loop.
        ok = true;
    } else if (verb == "wheel") {
        if (w.size() < 4 || !s.point(w, 0, at)) {
            if (w.size() < 4)
                c.fail("wheel needs a pane, a point and notches");
            return true;
        }
        // Each notch is 120 units of angle delta, so "-2" scrolls by -240.
        const int delta = std::atoi(w[3].c_str()) * 120;
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiersOf(w, 4), Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
        ok = true;
    } else if (verb == "hold") {
        // A frame count below 1 is raised to 1, so "hold W 0" still holds the key for one frame.
        ok = w.size() == 2 && s.key(w[0], std::max(1, std::atoi(w[1].c_str())));
        if (w.size() != 2)
            c.fail("hold needs a key and a number of frames");
    } else if (verb == "press") {
        // A few frames, as a person's key press lasts: a device lost while a menu or another
        // window was active takes a frame to come back.
        ok = !w.empty() && s.key(w[0], 5);
    } else if (verb == "menu-key") {
        ok = !w.empty() && s.menuKey(w[0]);
        // Events are processed so the menu reacts to the key before the next step.
        QApplication::processEvents();
    } else if (verb == "camera") {
        if (!view->m_pScene) {
            c.fail("no scene");
            return true;
        }
        c.log("camera",
              positionText(view->m_pScene->m_vCameraPos) + " " + positionText(view->m_pScene->m_vViewDir));
        ok = true;
    } else if (verb == "current-module") {
        // What the panes name after "Curr. Mod. :".
        if (!view->m_pScene) {
            c.fail("no scene");
            return true;
        }
        c.log("current-module", view->m_pScene->GetCurrentModuleName());
        ok = true;
    } else if (verb == "panes") {
        // Each pane is logged with its frame rectangle, while clicks use the inner view rectangle.
        for (int i = 0; i < 4; ++i) {
            const ViewPane& pane = view->m_panes[i];
            const RECT& r = pane.rcFrame;
            c.log("pane", std::to_string(i) + " " + ProjectionName(pane.nProjection) + " " +
                              (pane.bEnabled ? "shown " : "hidden ") + std::to_string(r.left) + " " +
                              std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                              std::to_string(r.bottom));
        }
        ok = true;
    } else if (verb == "selection") {
        // Without a scene nothing is logged, and the step still succeeds.
        if (view->m_pScene)
            for (CSelectionItem* n = view->m_pScene->m_pSelection; n; n = n->m_pNext)
                c.log("selected", describe(*n));
        ok = true;
    } else if (verb == "object") {
        CZorObject2* found = nullptr;
        // Modules are searched before objects, and comparing through nameOf lets "?" find an
        // object without a name.
        if (view->m_pScene)
            for (CZorObject2* chain : {view->m_pScene->m_pModules, view->m_pScene->m_pObjects})
                for (CZorObject2* o = chain; o && !found; o = o->m_pNext)
                    if (nameOf(o->GetName()) == rest)
                        found = o;
        ok = found != nullptr;
        if (ok)
            c.log("object", rest + " at " + positionText(found->m_vPosition));
        else
            c.fail("no object " + rest);
    } else if (verb == "pane-box") {
        // The pane's drawing area in the coordinates of the window's screenshot, so that a test
        // can look at what a picture shows at a pane's edges.
        const int pane = paneIndex(*view, rest);
        ok = pane >= 0;
        if (!ok) {
            c.fail("unknown pane " + rest);
            return true;
        }
        const RECT& r = view->m_panes[pane].rcView;
        // The position is mapped into frame coordinates to match the "screenshot" step, which
        // grabs the frame; right and bottom are the top-left plus the pane's width and height.
        const QPoint topLeft = view->mapTo(&c.frame, QPoint(r.left, r.top));
        c.log("pane-box", rest + " " + std::to_string(topLeft.x()) + " " + std::to_string(topLeft.y()) + " " +
                              std::to_string(topLeft.x() + r.right - r.left) + " " +
                              std::to_string(topLeft.y() + r.bottom - r.top));
    } else if (verb == "expect-game-mode" || verb == "expect-navigation") {
        const bool on = verb == "expect-game-mode" ? view->m_bGameMode : view->m_bNavigationMode;
        // The expected value has to be exactly "1" or "0".
        ok = (on ? "1" : "0") == rest;
        if (!ok)
            c.fail(verb + ": the mode is " + (on ? "on" : "off"));
    } else if (verb == "expect-pane") {
        const auto space = rest.find(' ');
        // "expect-pane N TEXT" reads the pane number with atoi, so a word that is not a number
        // selects pane 0.
        const int pane = std::atoi(rest.substr(0, space).c_str());
        const std::string wanted = space == std::string::npos ? std::string() : rest.substr(space + 1);
        const std::string actual = c.frame.StatusPaneText(pane);
        // A text ending in "*" is a prefix.
        ok = actual == wanted || (!wanted.empty() && wanted.back() == '*' &&
                                  actual.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0);
        if (!ok)
            c.fail("status pane " + std::to_string(pane) + " is \"" + actual + "\", expected \"" + wanted +
                   "\"");
    } else if (verb == "profile") {
        // Section names have spaces ("Game mode"): the three parts are separated by "|".
        const auto a = rest.find('|'), b = a == std::string::npos ? a : rest.find('|', a + 1);
        if (b == std::string::npos) {
            c.fail("profile needs SECTION|NAME|VALUE");
            return true;
        }
        // The value is read with atoi, so a value that is not a number is written as 0.
        SceneProfile().WriteProfileInt(rest.substr(0, a).c_str(), rest.substr(a + 1, b - a - 1).c_str(),
                                       std::atoi(rest.substr(b + 1).c_str()));
        ok = true;
    } else if (verb == "expect-window" || verb == "window-key") {
        // A window beside the editor that no modal loop runs (the gamma dialog over game
        // mode): found by its title, and for "window-key TITLE|KEY" given a key as a person
        // would give it.
        const auto bar = rest.find('|');
        // For "window-key" the title is the part before '|'; for "expect-window" it is the whole
        // rest of the line.
        const std::string title = verb == "window-key" ? rest.substr(0, bar) : rest;
        QWidget* window = visibleWindow(title);
        ok = window != nullptr && (verb == "expect-window" || bar != std::string::npos);
        if (!ok) {
            c.fail(window ? "window-key needs TITLE|KEY" : "no window \"" + title + "\" is shown");
            return true;
        }
        if (verb == "expect-window") {
            c.log("window", title);
            return true;
        }
        const std::string key = platform::caseFoldKey(rest.substr(bar + 1));
        // Only Escape and Return can be sent to such a window.
        const int code = key == "escape" ? Qt::Key_Escape : key == "return" ? Qt::Key_Return : 0;
        if (!code) {
            c.fail("unknown window key " + key);
            ok = false;
            return true;
        }
        // The key goes to the window's focused widget, or to the window itself when nothing in it
        // has focus.
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
        c.log("window-key", title + " " + key);
    } else if (verb == "count-screen-pixels") {
        // The whole screen is counted, not just the editor window; the colour is read in hex as
        // with "count-pixels".
        const long count = CountScreenPixels(std::uint32_t(std::strtoul(rest.c_str(), nullptr, 16)));
        c.log("screen-pixels", rest + " " + std::to_string(count));
        ok = true;
    } else if (verb == "screenshot-screen") {
        // The whole screen is saved, including windows that are not the editor's.
        ok = SavePng(GrabScreen(), rest);
        if (ok)
            c.log("screenshot", rest);
        else
            c.fail("cannot save the screenshot " + rest);
    }
    // The verb was known, so the caller takes `ok` as the result.
    return true;
}

} // namespace shell
