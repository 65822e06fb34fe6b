/*
 * Copies values between variables and dialog widgets found by control id, filling the widgets when
 * m_bSaveAndValidate is false and reading and validating them when it is true. Each DDX_ and DDV_
 * call resolves its control through PrepareCtrl or PrepareEditCtrl, which records it as the last
 * control. Fail later focuses that control and DDV_MaxChars limits it, so a DDV call must come
 * right after the DDX call for its control. A bad entry shows a message and throws
 * DataExchangeFailure, which UpdateData turns into FALSE. A missing control or one of the wrong
 * kind throws std::invalid_argument instead, which UpdateData lets through.
 */
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <charconv>
#include <cmath>
#include <limits>
#include <platform/DataExchange.h>
#include <platform/DialogTemplate.h>
#include <platform/Prompts.h>

namespace platform::ui {

namespace {

// Reads the visible text of whichever widget kind matches first; a QGroupBox gives its title and
// any other widget gives its window title.
QString controlText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return w->windowTitle();
}

void setControlText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A fixed list can only select an existing entry, matched whole and ignoring case; when
        // nothing matches, the selection stays as it was.
        if (c->isEditable())
            c->setEditText(text);
        else if (const int i = c->findText(text, Qt::MatchFixedString); i >= 0)
            c->setCurrentIndex(i);
    } else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(text.toInt());
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        s->setValue(text.toDouble());
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else
        w->setWindowTitle(text);
}

// Uses PrepareEditCtrl, so a later Fail also selects the whole entry when the control is a line
// edit.
std::string textOf(CDataExchange* pDX, int id) {
    return controlText(pDX->PrepareEditCtrl(id)).toStdString();
}

// Never returns, because Fail always throws after the message has been shown.
[[noreturn]] void failWith(CDataExchange* pDX, const std::string& message) {
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Only the first %1 and then the first %2 are replaced.
std::string substitute(std::string text, const std::string& first, const std::string& second) {
    if (auto p = text.find("%1"); p != std::string::npos)
        text.replace(p, 2, first);
    if (auto p = text.find("%2"); p != std::string::npos)
        text.replace(p, 2, second);
    return text;
}

// Strips spaces, tabs and line breaks at both ends, so " 42\n" becomes "42"; text made only of
// those characters gives an empty string.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Writes the shortest general form with at most digits significant digits; 0.1f widened to double
// and printed with 6 digits comes out as 0.1.
std::string formatGeneral(double value, int digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    return std::string(buf, r.ptr);
}

// Signed whole numbers into T, with the message for a bad entry.
template <class T> void exchangeSigned(CDataExchange* pDX, int id, T& value, const char* message) {
    // Loading goes through long long, so every signed T prints as a plain decimal number.
    if (!pDX->m_bSaveAndValidate) {
        setControlText(pDX->PrepareEditCtrl(id), QString::number(static_cast<long long>(value)));
        return;
    }
    long long v = 0;
    // The entry is parsed into long long before T's limits are checked. For short, 40000 parses
    // but exceeds 32767 and fails with the given message, and value is left untouched on any
    // failure.
    if (!parseLongLong(textOf(pDX, id), v) || v < std::numeric_limits<T>::min() ||
        v > std::numeric_limits<T>::max())
        failWith(pDX, message);
    value = static_cast<T>(v);
}

// Works like exchangeSigned for unsigned T: the entry is parsed as a signed long long and rejected
// when negative or above T's maximum. For BYTE, both -1 and 256 fail.
template <class T> void exchangeUnsigned(CDataExchange* pDX, int id, T& value, const char* message) {
    if (!pDX->m_bSaveAndValidate) {
        setControlText(pDX->PrepareEditCtrl(id), QString::number(static_cast<unsigned long long>(value)));
        return;
    }
    long long v = 0;
    if (!parseLongLong(textOf(pDX, id), v) || v < 0 ||
        static_cast<unsigned long long>(v) > std::numeric_limits<T>::max())
        failWith(pDX, message);
    value = static_cast<T>(v);
}

// Does nothing while loading; when saving, an out-of-range value fails with the IntRange message,
// with min and max filled in as decimal text.
template <class T> void checkRange(CDataExchange* pDX, T value, T min, T max) {
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    failWith(pDX, substitute(ddx_text::IntRange, std::to_string(min), std::to_string(max)));
}

} // namespace

QWidget* CDataExchange::PrepareCtrl(int id) {
    QWidget* control = controlById(m_pDlgWnd, id);
    // An unknown id throws std::invalid_argument, which UpdateData does not catch.
    if (!control)
        throw std::invalid_argument("dialog data exchange: no control with id " + std::to_string(id));
    m_lastControl = control;
    // Cleared here so that Fail never selects the text of a control prepared as a plain control.
    m_bEditLastControl = false;
    return control;
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
    QWidget* control = PrepareCtrl(id);
    m_bEditLastControl = true;
    return control;
}

void CDataExchange::Fail() {
    // Focus moves to the offending control only when saving, and its whole text is selected only
    // if it is a QLineEdit that was prepared as an edit.
    if (m_lastControl && m_bSaveAndValidate) {
        m_lastControl->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(m_lastControl); edit && m_bEditLastControl)
            edit->selectAll();
    }
    throw DataExchangeFailure();
}

// Runs exchange over a fresh CDataExchange. Values written before a failing step stay written, so
// a FALSE result can leave some variables already updated.
BOOL UpdateData(QWidget* dialog, BOOL saveAndValidate, const std::function<void(CDataExchange*)>& exchange) {
    CDataExchange dx(dialog, saveAndValidate);
    try {
        exchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

std::string formatFloat(float value) {
    // 6 and 15 are the decimal digits that float and double hold reliably, so the widened tail of
    // a value such as 0.1f is not shown.
    return formatGeneral(value, 6);
}
std::string formatDouble(double value) {
    return formatGeneral(value, 15);
}

// Accepts surrounding whitespace and one optional sign, nothing else: "+7" gives 7 and "-7" gives
// -7. "+-7", "+", "7x" and values outside long long all return false.
bool parseLongLong(const std::string& text, long long& value) {
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    const char* first = t.data();
    if (*first == '+' && ++first != t.data() + t.size() && *first == '-')
        return false; // from_chars takes no plus sign; one sign only
    const auto r = std::from_chars(first, t.data() + t.size(), value);
    // The last test rejects a lone "+", where skipping the sign leaves nothing to parse.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && first != t.data() + t.size();
}

// Works like parseLongLong but for decimal and exponent forms, and writes value only on success.
// Text for infinity or NaN parses but is rejected by the isfinite test.
bool parseDouble(const std::string& text, double& value) {
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    const char* first = t.data();
    if (*first == '+' && ++first != t.data() + t.size() && *first == '-')
        return false;
    double v = 0;
    const auto r = std::from_chars(first, t.data() + t.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    exchangeSigned(pDX, id, value, ddx_text::ParseInt);
}
void DDX_Text(CDataExchange* pDX, int id, long& value) {
    exchangeSigned(pDX, id, value, ddx_text::ParseInt);
}
void DDX_Text(CDataExchange* pDX, int id, short& value) {
    exchangeSigned(pDX, id, value, ddx_text::ParseInt);
}
void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
    exchangeUnsigned(pDX, id, value, ddx_text::ParseUInt);
}
void DDX_Text(CDataExchange* pDX, int id, unsigned long& value) {
    exchangeUnsigned(pDX, id, value, ddx_text::ParseUInt);
}
void DDX_Text(CDataExchange* pDX, int id, BYTE& value) {
    exchangeUnsigned(pDX, id, value, ddx_text::ParseByte);
}

void DDX_Text(CDataExchange* pDX, int id, float& value) {
    if (!pDX->m_bSaveAndValidate) {
        setControlText(pDX->PrepareEditCtrl(id), QString::fromStdString(formatFloat(value)));
        return;
    }
    double v = 0;
    // The range test turns entries such as 1e39, which are finite as double but too large for
    // float, into a parse failure instead of an infinite float.
    if (!parseDouble(textOf(pDX, id), v) || std::fabs(v) > std::numeric_limits<float>::max())
        failWith(pDX, ddx_text::ParseReal);
    value = static_cast<float>(v);
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
    if (!pDX->m_bSaveAndValidate) {
        setControlText(pDX->PrepareEditCtrl(id), QString::fromStdString(formatDouble(value)));
        return;
    }
    double v = 0;
    if (!parseDouble(textOf(pDX, id), v))
        failWith(pDX, ddx_text::ParseReal);
    value = v;
}

// The text is copied as it is, with no trimming or validation.
void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->m_bSaveAndValidate)
        value = textOf(pDX, id);
    else
        setControlText(pDX->PrepareEditCtrl(id), QString::fromStdString(value));
}

void DDX_Text(CDataExchange* pDX, int id, QString& value) {
    if (pDX->m_bSaveAndValidate)
        value = controlText(pDX->PrepareEditCtrl(id));
    else
        setControlText(pDX->PrepareEditCtrl(id), value);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    QWidget* w = pDX->PrepareCtrl(id);
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button)
        throw std::invalid_argument("DDX_Check: control " + std::to_string(id) + " is not a button");
    auto* box = qobject_cast<QCheckBox*>(w);
    // Saving yields 2 for a partially checked box, 1 for checked and 0 otherwise; buttons that are
    // not check boxes report only 0 or 1.
    if (pDX->m_bSaveAndValidate) {
        value = box ? (box->checkState() == Qt::PartiallyChecked ? 2
                       : box->checkState() == Qt::Checked        ? 1
                                                                 : 0)
                    : (button->isChecked() ? 1 : 0);
        return;
    }
    if (box) {
        // Tristate is switched on only for 2, so that the partial state can be shown. Any value
        // other than 0 or 2 shows as checked, and a box made tristate stays tristate.
        if (value == 2)
            box->setTristate(true);
        box->setCheckState(value == 0 ? Qt::Unchecked : value == 2 ? Qt::PartiallyChecked : Qt::Checked);
    } else {
        button->setChecked(value != 0);
    }
}

// id must name the first radio button of its group; radioGroup supplies the buttons in template
// order, ending before the next WS_GROUP item or non-radio control.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    pDX->PrepareCtrl(id);
    const auto group = radioGroup(pDX->m_pDlgWnd, id);
    if (group.empty())
        throw std::invalid_argument("DDX_Radio: control " + std::to_string(id) + " is not a radio button");
    if (pDX->m_bSaveAndValidate) {
        // -1 means no button is checked; if several are checked, the last one's index wins.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (static_cast<QAbstractButton*>(group[i])->isChecked())
                value = static_cast<int>(i);
        return;
    }
    // An exclusive group cannot show "none"; it is opened for the change.
    auto* buttons = static_cast<QAbstractButton*>(group[0])->group();
    const bool exclusive = buttons && buttons->exclusive();
    if (buttons)
        buttons->setExclusive(false);
    // A value outside 0 to group size minus 1 leaves every button unchecked.
    for (std::size_t i = 0; i < group.size(); ++i)
        static_cast<QAbstractButton*>(group[i])->setChecked(static_cast<int>(i) == value);
    // The group's previous exclusive setting is put back afterwards.
    if (buttons)
        buttons->setExclusive(exclusive);
}

namespace {

QComboBox* comboOf(CDataExchange* pDX, int id) {
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo)
        throw std::invalid_argument("combo box exchange: control " + std::to_string(id) +
                                    " is not a combo box");
    return combo;
}

QListWidget* listOf(CDataExchange* pDX, int id) {
    auto* list = qobject_cast<QListWidget*>(pDX->PrepareCtrl(id));
    if (!list)
        throw std::invalid_argument("list box exchange: control " + std::to_string(id) +
                                    " is not a list box");
    return list;
}

void exchangeComboString(CDataExchange* pDX, int id, std::string& value, Qt::MatchFlags match) {
    QComboBox* combo = comboOf(pDX, id);
    if (pDX->m_bSaveAndValidate) {
        value = combo->currentText().toStdString();
        return;
    }
    const QString text = QString::fromStdString(value);
    const int index = combo->findText(text, match);
    // An empty value would match the first entry under MatchStartsWith, so it never selects.
    // Without a match, an editable combo gets the text typed in and a fixed one keeps its
    // selection.
    if (index >= 0 && !text.isEmpty())
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    QComboBox* combo = comboOf(pDX, id);
    if (pDX->m_bSaveAndValidate)
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Loading picks the first entry that starts with value, while DDX_CBStringExact needs the whole
// text to match; both ignore case.
void DDX_CBString(CDataExchange* pDX, int id, std::string& value) {
    exchangeComboString(pDX, id, value, Qt::MatchStartsWith);
}

void DDX_CBStringExact(CDataExchange* pDX, int id, std::string& value) {
    exchangeComboString(pDX, id, value, Qt::MatchFixedString);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    QListWidget* list = listOf(pDX, id);
    if (pDX->m_bSaveAndValidate)
        index = list->currentRow();
    else
        list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
}

void DDX_LBString(CDataExchange* pDX, int id, std::string& value) {
    QListWidget* list = listOf(pDX, id);
    if (pDX->m_bSaveAndValidate) {
        // With no current item, the string becomes empty.
        value = list->currentItem() ? list->currentItem()->text().toStdString() : std::string();
        return;
    }
    const QString text = QString::fromStdString(value);
    // Loading selects the first item whose text starts with value, ignoring case. With no match
    // the current row is left as it was, and an empty value selects the first item.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            list->setCurrentRow(i);
            return;
        }
}

void DDX_Slider(CDataExchange* pDX, int id, int& value) {
    auto* slider = qobject_cast<QAbstractSlider*>(pDX->PrepareCtrl(id));
    if (!slider)
        throw std::invalid_argument("DDX_Slider: control " + std::to_string(id) + " is not a slider");
    if (pDX->m_bSaveAndValidate)
        value = slider->value();
    else
        slider->setValue(value);
}

// Each DDV_MinMax check runs only when saving and must follow the DDX call for the same control,
// so the failure message is shown with focus on that control.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int min, int max) {
    checkRange(pDX, value, min, max);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT min, UINT max) {
    checkRange(pDX, value, min, max);
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long min, long max) {
    checkRange(pDX, value, min, max);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD min, DWORD max) {
    checkRange(pDX, value, min, max);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short min, short max) {
    checkRange(pDX, value, min, max);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE min, BYTE max) {
    // Bytes are compared and formatted as int.
    checkRange<int>(pDX, value, min, max);
}
void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD min, DWORD max) {
    checkRange(pDX, value, min, max);
}

void DDV_MinMaxFloat(CDataExchange* pDX, float value, float min, float max) {
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    // Real bounds are printed with formatFloat or formatDouble, so a bound of 0.1f reads 0.1
    // rather than its widened double value.
    failWith(pDX, substitute(ddx_text::RealRange, formatFloat(min), formatFloat(max)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double min, double max) {
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    failWith(pDX, substitute(ddx_text::RealRange, formatDouble(min), formatDouble(max)));
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int count) {
    // Loading limits what the edit takes in the first place.
    if (!pDX->m_bSaveAndValidate) {
        // Applies to the last prepared control, so this call must follow the DDX_Text for the same
        // line edit; other widget kinds get no limit.
        if (auto* edit = qobject_cast<QLineEdit*>(pDX->m_lastControl))
            edit->setMaxLength(count);
        return;
    }
    // Length is counted in QString UTF-16 units after converting from UTF-8, so "é" counts as one
    // character although it takes two bytes.
    if (pDX->m_bSaveAndValidate && static_cast<int>(QString::fromStdString(value).size()) > count)
        failWith(pDX, substitute(ddx_text::StringSize, std::to_string(count), {}));
}

} // namespace platform::ui
