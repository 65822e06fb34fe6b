/*
 * Chooses a screenshot size, colour depth and resolution. Entry 0 of the size list is a custom
 * size typed into the width and height edits. Any other entry fills both edits from
 * kScreenshotSizes and disables them. Picking from either list reruns ApplySizeRule, and typing a
 * width switches the list back to custom and, with the aspect box ticked, derives the height. OnOK
 * requires both sides to lie within kMinSide to kMaxSide before it copies every choice into the
 * members.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <dialogs/ScreenshotDlg.h>

namespace dialogs {

CScreenshotDlg::CScreenshotDlg(QWidget* parent) : CItemDialog(parent, "Adjust Screenshot Parameters") {
    setObjectName("ScreenshotDlg");
    auto* grid = new QGridLayout;
    m_sizeList = new QComboBox(this);
    m_depthList = new QComboBox(this);
    m_resolutionList = new QComboBox(this);
    m_widthEdit = new QLineEdit(this);
    m_heightEdit = new QLineEdit(this);
    m_aspectBox = new QCheckBox("Maintain aspect ratio", this);
    grid->addWidget(new QLabel("Screenshot size :", this), 0, 0);
    grid->addWidget(m_sizeList, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Width :", this), 1, 0);
    grid->addWidget(m_widthEdit, 1, 1);
    grid->addWidget(new QLabel("Height :", this), 1, 2);
    grid->addWidget(m_heightEdit, 1, 3);
    grid->addWidget(m_aspectBox, 2, 1, 1, 3);
    grid->addWidget(new QLabel("Color depth :", this), 3, 0);
    grid->addWidget(m_depthList, 3, 1, 1, 3);
    grid->addWidget(new QLabel("Resolution :", this), 4, 0);
    grid->addWidget(m_resolutionList, 4, 1, 1, 3);
    Body()->addLayout(grid);
    // activated fires only on a user's choice, not on setCurrentIndex, so OnInitDialog calls
    // ApplySizeRule itself.
    connect(m_sizeList, &QComboBox::activated, this, [this] { ApplySizeRule(); });
    connect(m_depthList, &QComboBox::activated, this, [this] { ApplySizeRule(); });
    connect(m_aspectBox, &QCheckBox::clicked, this, [this] { OnAspectClicked(); });
    // textEdited ignores programmatic setText, so the edits written by ApplySizeRule and
    // OnWidthEdited do not loop back here.
    connect(m_widthEdit, &QLineEdit::textEdited, this, [this] { OnWidthEdited(); });
}

void CScreenshotDlg::OnInitDialog() {
    for (const SCREENSHOTSIZE& size : kScreenshotSizes)
        m_sizeList->addItem(size.pszName);
    for (const char* depth : kScreenshotDepths)
        m_depthList->addItem(depth);
    for (const SCREENSHOTRESOLUTION& r : kScreenshotResolutions)
        m_resolutionList->addItem(r.pszName);
    // Every opening resets colour depth to entry 2 and size and resolution to entry 0, whatever
    // the members held.
    m_nColorDepth = 2;
    m_nSize = 0;
    m_nResolution = 0;
    // The dialog opens on a size that can be taken: the one its owner handed in (the game
    // pane's), else the first preset of the game's own screen size.
    if (m_dwWidth < kMinSide || m_dwWidth > kMaxSide || m_dwHeight < kMinSide || m_dwHeight > kMaxSide)
        m_nSize = kOpeningPreset;
    // When kOpeningPreset was chosen, ApplySizeRule below replaces the out-of-range width and
    // height with that preset's sides.
    m_sizeList->setCurrentIndex(m_nSize);
    m_depthList->setCurrentIndex(m_nColorDepth);
    m_resolutionList->setCurrentIndex(m_nResolution);
    m_widthEdit->setText(QString::number(m_dwWidth));
    m_heightEdit->setText(QString::number(m_dwHeight));
    m_aspectBox->setChecked(m_bMaintainAspect);
    ApplySizeRule();
}

void CScreenshotDlg::ApplySizeRule() {
    m_nSize = m_sizeList->currentIndex();
    m_nColorDepth = m_depthList->currentIndex();
    m_bMaintainAspect = m_aspectBox->isChecked();
    // An index of -1, meaning no selection, counts as custom as well.
    const bool custom = m_nSize <= 0;
    if (!custom) {
        m_dwWidth = kScreenshotSizes[m_nSize].dwWidth;
        m_dwHeight = kScreenshotSizes[m_nSize].dwHeight;
        m_widthEdit->setText(QString::number(m_dwWidth));
        m_heightEdit->setText(QString::number(m_dwHeight));
    }
    m_widthEdit->setEnabled(custom);
    m_aspectBox->setEnabled(custom);
    // Height is typed only for a custom size without a kept aspect. Otherwise it is either a
    // preset or derived from the width.
    m_heightEdit->setEnabled(custom && !m_bMaintainAspect);
}

void CScreenshotDlg::OnAspectClicked() {
    m_bMaintainAspect = m_aspectBox->isChecked();
    // The aspect box is enabled only for a custom size, so this toggle happens only while the
    // height edit is otherwise open.
    m_heightEdit->setEnabled(!m_bMaintainAspect);
}

void CScreenshotDlg::OnWidthEdited() {
    bool ok = false;
    const unsigned width = m_widthEdit->text().trimmed().toUInt(&ok);
    // Typing a width always means a custom size, even when the text does not parse.
    m_nSize = 0;
    m_sizeList->setCurrentIndex(0);
    // On unparsable text the previous m_dwWidth and m_dwHeight stay as they were.
    if (!ok)
        return; // checked on OK
    m_dwWidth = width;
    if (m_bMaintainAspect) {
        // The kept aspect is 4:3 with integer division: a width of 1000 gives 750, and 1001 also
        // gives 750.
        m_dwHeight = m_dwWidth * 3 / 4;
        m_heightEdit->setText(QString::number(m_dwHeight));
    }
}

bool CScreenshotDlg::OnOK() {
    std::uint32_t width = 0, height = 0;
    // On a failed read nothing is stored and the dialog stays open.
    if (!ReadUnsigned(this, m_widthEdit, kMinSide, kMaxSide, width) ||
        !ReadUnsigned(this, m_heightEdit, kMinSide, kMaxSide, height))
        return false;
    m_dwWidth = width;
    m_dwHeight = height;
    m_nSize = m_sizeList->currentIndex();
    m_nColorDepth = m_depthList->currentIndex();
    m_nResolution = m_resolutionList->currentIndex();
    m_bMaintainAspect = m_aspectBox->isChecked();
    return true;
}

} // namespace dialogs
