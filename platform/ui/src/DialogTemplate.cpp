/*
 * Builds the Qt widgets of a dialog from a template of items, sized in dialog units derived from
 * the template font. Each widget is tagged with three properties: its control id, its creation
 * order and whether it starts a group. controlById and radioGroup read these back to find controls
 * for dialog data exchange. Runs of radio buttons also get a QButtonGroup, and OK and Cancel
 * buttons close a QDialog.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <platform/DialogTemplate.h>
#include <platform/WindowsFonts.h>

namespace platform::ui {

namespace {

// Property names under which buildDialog stores each widget's id, its creation index and its
// WS_GROUP flag.
constexpr char kIdProperty[] = "qmControlId";
constexpr char kOrderProperty[] = "qmControlOrder";
constexpr char kGroupProperty[] = "qmGroupStart";

// A static text shows "&&" as "&" and no underline marks.
QString labelText(const std::string& text) {
    QString out;
    const QString in = QString::fromStdString(text);
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            // An ampersand hides itself and keeps the next character, so "&&" gives "&" and
            // "&File" gives "File"; a trailing "&" is dropped.
            if (i + 1 < in.size())
                out += in[++i];
            continue;
        }
        out += in[i];
    }
    return out;
}

QWidget* makeControl(const DialogItem& item, QWidget* parent) {
    const QString text = QString::fromStdString(item.text);
    switch (item.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* b = new QPushButton(text, parent);
        // Turned off for every button, so that Enter triggers only the template's default push
        // button and not whichever button has focus.
        b->setAutoDefault(false);
        if (item.kind == ControlKind::DefPushButton)
            b->setDefault(true);
        return b;
    }
    case ControlKind::Edit: {
        // Multiline edits become plain text editors; only single-line edits get the password echo.
        if (item.style & ES_MULTILINE) {
            auto* e = new QPlainTextEdit(text, parent);
            e->setReadOnly(item.style & ES_READONLY);
            return e;
        }
        auto* e = new QLineEdit(text, parent);
        e->setReadOnly(item.style & ES_READONLY);
        if (item.style & ES_PASSWORD)
            e->setEchoMode(QLineEdit::Password);
        return e;
    }
    case ControlKind::LeftText:
    case ControlKind::RightText:
    case ControlKind::CenterText: {
        auto* l = new QLabel(labelText(item.text), parent);
        l->setWordWrap(true);
        l->setAlignment((item.kind == ControlKind::LeftText    ? Qt::AlignLeft
                         : item.kind == ControlKind::RightText ? Qt::AlignRight
                                                               : Qt::AlignHCenter) |
                        Qt::AlignTop);
        return l;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    case ControlKind::ThreeStateBox: {
        auto* c = new QCheckBox(text, parent);
        c->setTristate(true);
        return c;
    }
    case ControlKind::RadioButton: {
        auto* r = new QRadioButton(text, parent);
        r->setAutoExclusive(false); // groups come from the template, not from the parent
        return r;
    }
    case ControlKind::DropDownList:
    case ControlKind::DropDownEdit: {
        auto* c = new QComboBox(parent);
        c->setEditable(item.kind == ControlKind::DropDownEdit);
        return c;
    }
    case ControlKind::ListBox: {
        auto* l = new QListWidget(parent);
        l->setSortingEnabled(item.style & LBS_SORT);
        if (item.style & LBS_EXTENDEDSEL)
            l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return l;
    }
    case ControlKind::Slider:
        // Orientation follows the template shape: a control that is wider than tall, or square, is
        // horizontal.
        return new QSlider(item.cx >= item.cy ? Qt::Horizontal : Qt::Vertical, parent);
    case ControlKind::Frame:
        return new QFrame(parent);
    case ControlKind::TreeView: {
        auto* t = new QTreeWidget(parent);
        t->setHeaderHidden(true);
        return t;
    }
    case ControlKind::TabControl:
        return new QTabBar(parent);
    }
    // Kinds without a case get a plain empty widget.
    return new QWidget(parent);
}

} // namespace

// Computes a*b/c in 64 bits, rounded half away from zero: MulDiv(7, 3, 2) is 21/2 = 10.5, giving
// 11, and MulDiv(-7, 3, 2) gives -11. A zero divisor or a result outside int returns -1.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long q = (std::llabs(product) + half) / std::llabs(c);
    const long long result = negative ? -q : q;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1; // overflow, as the window system reports it
    return static_cast<int>(result);
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int width =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters make 26 pairs of average characters, so width/26 is twice the average width
    // and (width/26 + 1)/2 rounds it to whole pixels: a width of 312 gives 12, then 6.
    m_baseX = (width / 26 + 1) / 2;
    m_baseY = fm.height();
}

void setControlId(QWidget* control, int id) {
    if (control)
        control->setProperty(kIdProperty, id);
}

// Widgets never tagged by setControlId report -1.
int controlId(const QWidget* control) {
    if (!control)
        return -1;
    bool ok = false;
    const int id = control->property(kIdProperty).toInt(&ok);
    return ok ? id : -1;
}

QWidget* controlById(const QWidget* dialog, int id) {
    if (!dialog || id == -1)
        return nullptr;
    // Searches all descendants, not only direct children, and returns the first one found with the
    // id; -1 never matches.
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (controlId(w) == id)
            return w;
    return nullptr;
}

// Returns the radio button with firstId followed by the radio buttons created right after it,
// stopping at the first non-radio widget or one flagged WS_GROUP. An empty result means firstId is
// not a radio button.
std::vector<QWidget*> radioGroup(const QWidget* dialog, int firstId) {
    std::vector<QWidget*> group;
    QWidget* first = controlById(dialog, firstId);
    if (!first || !qobject_cast<QRadioButton*>(first))
        return group;
    std::vector<QWidget*> ordered;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property(kOrderProperty).isValid())
            ordered.push_back(w);
    std::sort(ordered.begin(), ordered.end(), [](QWidget* a, QWidget* b) {
        return a->property(kOrderProperty).toInt() < b->property(kOrderProperty).toInt();
    });
    auto it = std::find(ordered.begin(), ordered.end(), first);
    // A radio button not placed by buildDialog has no order property and forms a group of its own.
    if (it == ordered.end())
        return {first};
    group.push_back(first);
    for (++it; it != ordered.end(); ++it) {
        if (!qobject_cast<QRadioButton*>(*it) || (*it)->property(kGroupProperty).toBool())
            break;
        group.push_back(*it);
    }
    return group;
}

DialogUnits buildDialog(QWidget* dialog, const DialogTemplate& templ) {
    const QFont font = dialogFont(QString::fromStdString(templ.fontFace), templ.fontPointSize);
    dialog->setFont(font);
    const DialogUnits units(font);
    if (!templ.caption.empty())
        dialog->setWindowTitle(QString::fromStdString(templ.caption));
    dialog->resize(units.toPixelsX(templ.cx), units.toPixelsY(templ.cy));

    QButtonGroup* radios = nullptr;
    int order = 0;
    for (const DialogItem& item : templ.items) {
        QWidget* w = makeControl(item, dialog);
        QRect r = units.toPixels(item.x, item.y, item.cx, item.cy);
        if (item.kind == ControlKind::DropDownList || item.kind == ControlKind::DropDownEdit)
            r.setHeight(w->sizeHint().height()); // the template height includes the drop-down
        w->setGeometry(r);
        setControlId(w, item.id);
        // The order and the group flag let radioGroup rebuild the template's sequence and group
        // breaks later.
        w->setProperty(kOrderProperty, order++);
        w->setProperty(kGroupProperty, (item.style & WS_GROUP) != 0);
        w->setEnabled(!(item.style & WS_DISABLED));
        w->setVisible(!(item.style & ITEM_HIDDEN));

        // Consecutive radio buttons form one exclusive group until a WS_GROUP item.
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            // A new group starts at the first radio button of a run or at one flagged WS_GROUP;
            // any other widget ends the run.
            if (!radios || (item.style & WS_GROUP))
                radios = new QButtonGroup(dialog);
            radios->addButton(radio);
        } else {
            radios = nullptr;
        }

        // Push buttons with id IDOK or IDCANCEL accept or reject the dialog only when the parent
        // is a QDialog.
        if (auto* dlg = qobject_cast<QDialog*>(dialog); dlg && qobject_cast<QPushButton*>(w)) {
            if (item.id == IDOK)
                QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, dlg, &QDialog::accept);
            else if (item.id == IDCANCEL)
                QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, dlg, &QDialog::reject);
        }
    }
    // Returned so that callers can convert further dialog-unit positions with the same font.
    return units;
}

} // namespace platform::ui
