/*
 * Each row of the property list holds one typed value (text, number, choice, file, folder, font,
 * colour or yes/no) and draws and edits it. Draw lays out the label, value and button areas inside
 * the rectangle the list gives the row, and OnClick uses those areas. A value click opens a line
 * edit or a combo box over the value area, a button click runs a font, colour, file or folder
 * dialog, and a check row toggles. TakeEditorText copies an open editor's text back, both on reads
 * and when EndEdit closes the editor. Each finished change is posted to the list's parent window.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <platform/DialogTemplate.h>
#include <platform/FileNameQt.h>
#include <platform/Prompts.h>
#include <platform/WindowMessages.h>
#include <platform/WindowsFonts.h>
#include <uikit/EdgeDrawing.h>
#include <uikit/FolderBrowser.h>
#include <uikit/PropertyListCtrl.h>
#include <uikit/PropertyListItem.h>
#include <uikit/QxFileDialogEx.h>

namespace uikit {

namespace {

QColor qcolor(COLORREF c) {
    return QColor(colorRefRed(c), colorRefGreen(c), colorRefBlue(c));
}

// lfHeight counts tenths of a point, so 80 gives 8.0 points; a height of zero or less falls back
// to 8 points, and a weight that is set is clamped to 100–900.
QFont pointFont(const LOGFONT& lf) {
    QFont font(platform::ui::mappedFontFamily(QString::fromLocal8Bit(lf.lfFaceName)));
    font.setPointSizeF(lf.lfHeight > 0 ? lf.lfHeight / 10.0 : 8.0);
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

std::string decimal(long long value) {
    return std::to_string(value);
}

} // namespace

CPropertyListItem::CPropertyListItem() {
    m_lfValue = LOGFONT::PointFont("Arial", 80);
}

CPropertyListItem::~CPropertyListItem() {
    EndEdit();
}

LOGFONT* CPropertyListItem::GetDisplayFont(LOGFONT* out) {
    *out = m_lfDisplay;
    return out;
}

LOGFONT* CPropertyListItem::GetFont(LOGFONT* out) {
    *out = m_lfValue;
    return out;
}

// The numeric and text getters first copy in an open editor's text, so they see a value that is
// still being typed.
LONG CPropertyListItem::GetLong() {
    TakeEditorText();
    return m_lLong;
}

int CPropertyListItem::GetInt() {
    TakeEditorText();
    return m_nInt;
}

std::string& CPropertyListItem::GetText() {
    TakeEditorText();
    return m_strText;
}

void CPropertyListItem::GetInfo(PROPERTYITEMINFO& info) {
    TakeEditorText();
    info.label = m_strLabel;
    info.kind = m_nKind;
    info.data = m_dwData;
    info.text = m_strText;
    info.longValue = m_lLong;
    info.intValue = m_nInt;
    info.editableChoice = m_bEditableChoice;
    info.filter = m_strFilter;
    info.open = m_bOpen;
    info.check = m_bCheck;
    info.font = m_lfValue;
    info.colour = m_clrValue;
}

// Choices are appended to any the row already has; the display font is not part of the info.
void CPropertyListItem::SetInfo(const PROPERTYITEMINFO& info) {
    m_strLabel = info.label;
    m_nKind = info.kind;
    m_dwData = info.data;
    m_strText = info.text;
    m_lLong = info.longValue;
    m_nInt = info.intValue;
    m_choices.insert(m_choices.end(), info.choices.begin(), info.choices.end());
    m_bEditableChoice = info.editableChoice;
    m_strFilter = info.filter;
    m_bOpen = info.open;
    m_bCheck = info.check ? TRUE : FALSE;
    m_lfValue = info.font;
    m_clrValue = info.colour;
}

// Reads optional spaces, a sign and digits, stopping at the first other character, in 32-bit
// unsigned arithmetic that wraps. Example: ' -42x' stops at the x after reading 42, which the
// minus sign turns into 0u - 42. Text without digits gives 0.
LONG CPropertyListItem::ParseNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<LONG>(value);
}

bool CPropertyListItem::HasButton() const {
    return m_nKind == PROPKIND_FONT || m_nKind == PROPKIND_COLOR || m_nKind == PROPKIND_FILE ||
           m_nKind == PROPKIND_FOLDER;
}

// Copies an open editor's text into the field for the row's kind; file and folder names are read
// through readFileName, and the other kinds keep their values.
void CPropertyListItem::TakeEditorText() {
    if (!m_pEditor)
        return;
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(m_pEditor))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(m_pEditor))
        text = combo->currentText();
    switch (m_nKind) {
    case PROPKIND_TEXT:
    case PROPKIND_CHOICE:
        m_strText = text.toStdString();
        break;
    case PROPKIND_FILE:
    case PROPKIND_FOLDER:
        if (auto* edit = qobject_cast<QLineEdit*>(m_pEditor))
            m_strText = platform::ui::readFileName(edit);
        break;
    case PROPKIND_INT:
        m_nInt = ParseNumber(text.toStdString());
        break;
    case PROPKIND_LONG:
        m_lLong = ParseNumber(text.toStdString());
        break;
    default:
        break;
    }
}

// Closing posts a change notice whether or not the text changed; without an open editor nothing
// happens.
void CPropertyListItem::EndEdit() {
    if (!m_pEditor)
        return;
    TakeEditorText();
    delete m_pEditor.data();
    m_pEditor = nullptr;
    PostChanged();
}

// The notice is posted rather than sent, and carries the row id; a detached row, or a list without
// a parent, sends nothing.
void CPropertyListItem::PostChanged() {
    if (m_pOwner && m_pOwner->parentWidget())
        PostMessageA(platform::ui::hwndFromObject(m_pOwner->parentWidget()), WM_USER_PROPERTYCHANGED, m_nId,
                     0);
}

// repaint draws at once, which lets a pressed button show before a modal dialog blocks.
void CPropertyListItem::Redraw() {
    if (m_pOwner)
        m_pOwner->repaint();
}

// The editor is a child of the list, placed over the m_rcValue from the last Draw; a choice row
// gets a combo box and every other kind a frameless line edit.
void CPropertyListItem::OpenEditor(const std::string& text) {
    if (!m_pOwner)
        return;
    const QFont font = pointFont(m_lfDisplay);
    if (m_nKind == PROPKIND_CHOICE) {
        auto* combo = new QComboBox(m_pOwner);
        combo->setEditable(m_bEditableChoice != FALSE);
        combo->setFont(font);
        combo->setGeometry(m_rcValue);
        // Shows about 150 pixels of drop-down: a font 15 pixels high gives 10 items.
        combo->setMaxVisibleItems(std::max(1, 150 / std::max(1, combo->fontMetrics().height())));
        for (const std::string& choice : m_choices)
            combo->addItem(QString::fromStdString(choice));
        // Text that is not among the choices gives index -1 and no selection; an editable combo
        // still shows it as its edit text.
        const int index =
            combo->findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(index);
        if (m_bEditableChoice)
            combo->setEditText(QString::fromStdString(text));
        m_pEditor = combo;
    } else {
        auto* edit = new QLineEdit(m_pOwner);
        edit->setFrame(false);
        edit->setFont(font);
        edit->setGeometry(m_rcValue);
        // A path keeps its bytes when it is not edited; other values are text.
        if (IsPath())
            platform::ui::showFileName(edit, text);
        else
            edit->setText(QString::fromStdString(text));
        edit->setCursorPosition(0);
        m_pEditor = edit;
    }
    m_pEditor->show();
}

// Runs the dialog for the row's kind, starting from its current value, and posts a change notice
// only when the user confirms a choice.
void CPropertyListItem::RunButtonDialog() {
    QWidget* owner = m_pOwner;
    bool chosen = false;
    if (m_nKind == PROPKIND_FONT) {
        platform::ui::FontChoice font;
        font.face = m_lfValue.lfFaceName;
        font.height = m_lfValue.lfHeight;
        font.weight = m_lfValue.lfWeight;
        font.italic = m_lfValue.lfItalic != 0;
        font.underline = m_lfValue.lfUnderline != 0;
        font.strikeOut = m_lfValue.lfStrikeOut != 0;
        if ((chosen = platform::ui::promptBackend().chooseFont(owner, font))) {
            m_lfValue.SetFaceName(font.face);
            m_lfValue.lfHeight = font.height;
            m_lfValue.lfWeight = font.weight;
            m_lfValue.lfItalic = font.italic;
            m_lfValue.lfUnderline = font.underline;
            m_lfValue.lfStrikeOut = font.strikeOut;
        }
    } else if (m_nKind == PROPKIND_COLOR) {
        COLORREF colour = m_clrValue;
        if ((chosen = platform::ui::promptBackend().chooseColour(owner, colour)))
            m_clrValue = colour;
    } else if (m_nKind == PROPKIND_FILE) {
        CQxFileDialogEx dialog(m_bOpen, nullptr, m_strText.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                               m_strFilter.c_str(), owner);
        if ((chosen = dialog.DoModal() == IDOK))
            m_strText = dialog.GetPathName();
    } else if (m_nKind == PROPKIND_FOLDER) {
        CFolderBrowser browser("Specify a Folder", BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE,
                               owner, m_strText.c_str());
        if ((chosen = browser.Browse() == IDOK))
            browser.GetPath(m_strText);
    }
    if (chosen)
        PostChanged();
}

// The list hands every click to every row, so each row first closes its own editor, and only a
// visible row reacts. TRUE means the click hit the value or button area, even for kinds that do
// nothing there.
BOOL CPropertyListItem::OnClick(QPoint point) {
    EndEdit();
    if (!m_bVisible)
        return FALSE;
    if (m_rcValue.contains(point)) {
        switch (m_nKind) {
        case PROPKIND_TEXT:
        case PROPKIND_FILE:
        case PROPKIND_FOLDER:
        case PROPKIND_CHOICE:
            OpenEditor(m_strText);
            break;
        case PROPKIND_INT:
            // Numbers are edited as their decimal text and parsed back by TakeEditorText.
            OpenEditor(decimal(m_nInt));
            break;
        case PROPKIND_LONG:
            OpenEditor(decimal(m_lLong));
            break;
        case PROPKIND_CHECK:
            m_bCheck = m_bCheck ? FALSE : TRUE;
            Redraw();
            // The owner hears of a toggle as of every other finished edit.
            PostChanged();
            break;
        default:
            break;
        }
        return TRUE;
    }
    if (HasButton() && m_rcButton.contains(point)) {
        // The pressed look is drawn before the dialog runs and cleared after it returns.
        m_bButtonDown = true;
        Redraw();
        RunButtonDialog();
        m_bButtonDown = false;
        Redraw();
        return TRUE;
    }
    return FALSE;
}

// The label column ends at 35% of the sum of the row's left and right edges: for a row from x 3 to
// 294 that is 103. The label is padded with dots and clipped there, which gives a dotted leader.
// m_rcValue and m_rcButton are set here, so clicks and editors use the areas from the last paint.
BOOL CPropertyListItem::Draw(QPainter* pDC) {
    QPainter& p = *pDC;
    const QRect R = m_rcRow;
    const int right = R.x() + R.width(), bottom = R.y() + R.height();
    p.save();
    p.setFont(pointFont(m_lfDisplay));
    p.setPen(qcolor(m_clrText));
    p.setBackground(qcolor(m_clrBack));
    p.setBackgroundMode(Qt::OpaqueMode);

    const int c = static_cast<int>((R.left() + right) * 0.35);
    const QString label = QString::fromStdString(m_strLabel) + QString(68, QChar('.'));
    p.setClipRect(RectLTRB(R.left() + 2, R.top() + 1, c, bottom));
    p.drawText(QPoint(R.left() + 2, R.top() + 2 + p.fontMetrics().ascent()), label);
    p.setClipping(false);

    m_rcValue = RectLTRB(c, R.top() + 1, right - 40, bottom);
    p.fillRect(m_rcValue, Qt::white);
    DrawValue(p);

    if (HasButton()) {
        m_rcButton = RectLTRB(right - 35, R.top() + 1, right - 20, bottom);
        DrawButton(p, m_bButtonDown);
    } else {
        m_rcButton = QRect();
    }
    p.restore();
    return TRUE;
}

// Colour rows show a swatch filling the value area instead of text; check rows show Yes or No.
void CPropertyListItem::DrawValue(QPainter& p) {
    p.save();
    p.setClipRect(m_rcValue);
    p.setBackgroundMode(Qt::TransparentMode);
    QString text;
    switch (m_nKind) {
    case PROPKIND_TEXT:
    case PROPKIND_CHOICE:
        text = QString::fromStdString(m_strText);
        break;
    case PROPKIND_FILE:
    case PROPKIND_FOLDER:
        text = platform::ui::fileNameToQString(m_strText);
        break;
    case PROPKIND_INT:
        text = QString::number(m_nInt);
        break;
    case PROPKIND_LONG:
        text = QString::number(m_lLong);
        break;
    case PROPKIND_FONT:
        text = QString::fromLocal8Bit(m_lfValue.lfFaceName);
        break;
    case PROPKIND_COLOR:
        p.fillRect(m_rcValue, qcolor(m_clrValue));
        break;
    case PROPKIND_CHECK:
        text = m_bCheck ? "Yes" : "No";
        break;
    default:
        break;
    }
    if (!text.isEmpty())
        p.drawText(QPoint(m_rcValue.left(), m_rcValue.top() + p.fontMetrics().ascent()), text);
    p.restore();
}

// Pressing swaps the light and dark edges, so the button looks sunken.
void CPropertyListItem::DrawButton(QPainter& p, bool pressed) {
    if (pressed)
        Draw3dRect(p, m_rcButton, Qt::black, Qt::white);
    else
        Draw3dRect(p, m_rcButton, Qt::white, Qt::black);
    p.save();
    QFont small(platform::ui::mappedFontFamily("Arial"));
    small.setPointSize(7);
    p.setFont(small);
    p.setBackgroundMode(Qt::OpaqueMode);
    const int right = m_rcRow.x() + m_rcRow.width();
    p.drawText(QPoint(right - 33, m_rcRow.top() + 2 + p.fontMetrics().ascent()), "...");
    p.restore();
}

} // namespace uikit
