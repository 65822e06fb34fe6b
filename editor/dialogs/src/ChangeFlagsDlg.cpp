/*
 * Lets the designer move named flags between an available list and the object's list, then writes
 * the result back as bits. Before showing, the caller fills m_Names and m_Values, paired by index,
 * and m_dwFlags. OnInitDialog puts each name into one list or the other by whether its bits are
 * set. The >> and << buttons move the current row across, and OnOK rebuilds only the named bits
 * from the object's list.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <dialogs/ChangeFlagsDlg.h>

namespace dialogs {

// A name-to-bit table for object flags, in which each value is a single bit.
const std::vector<NAMEDFLAG> kObjectFlagNames = {
    {"BASE", 0x100},
    {"MODULE", 0x200},
    {"PLACED_OBJECT", 0x400},
    {"MARINEGAME_OBJECT", 0x800},
    {"VESSIDGAME_OBJECT", 0x1000},
    {"THAROKGAME_OBJECT", 0x2000},
    {"LOADONPC", 0x8000},
    {"NOEASYLEVELPLACEMENT", 0x100000},
    {"NOMEDIUMLEVELPLACEMENT", 0x200000},
    {"NOHARDLEVELPLACEMENT", 0x400000},
};

CChangeFlagsDlg::CChangeFlagsDlg(QWidget* parent) : CItemDialog(parent, "Change Flags") {
    setObjectName("ChangeFlagsDlg");
    auto* grid = new QGridLayout;
    auto* left = new QGroupBox("Object Flags", this);
    auto* leftLayout = new QVBoxLayout(left);
    m_objectFlags = new QListWidget(left);
    // Both lists sort themselves, so a moved flag lands in name order rather than at the end.
    m_objectFlags->setSortingEnabled(true);
    leftLayout->addWidget(m_objectFlags);
    auto* right = new QGroupBox("Available Flags", this);
    auto* rightLayout = new QVBoxLayout(right);
    m_availableFlags = new QListWidget(right);
    m_availableFlags->setSortingEnabled(true);
    rightLayout->addWidget(m_availableFlags);
    auto* buttons = new QVBoxLayout;
    m_addButton = new QPushButton(">>", this);
    m_removeButton = new QPushButton("<<", this);
    buttons->addStretch(1);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch(1);
    // Available flags sit on the left and the object's flags on the right. ">>" moves a flag
    // rightwards into the object's set.
    grid->addWidget(right, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(left, 0, 2);
    Body()->addLayout(grid);
    connect(m_addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_objectFlags, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_availableFlags, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
}

void CChangeFlagsDlg::OnInitDialog() {
    // Pairs beyond the shorter of the two vectors are ignored. A value with several bits counts as
    // set if any one of them is set.
    for (std::size_t i = 0; i < m_Names.size() && i < m_Values.size(); ++i)
        ((m_dwFlags & m_Values[i]) ? m_objectFlags : m_availableFlags)
            ->addItem(QString::fromStdString(m_Names[i]));
    // No row is current at the start, so both buttons begin disabled.
    m_objectFlags->setCurrentRow(-1);
    m_availableFlags->setCurrentRow(-1);
    UpdateButtons();
}

void CChangeFlagsDlg::UpdateButtons() {
    m_addButton->setEnabled(m_availableFlags->currentRow() >= 0);
    m_removeButton->setEnabled(m_objectFlags->currentRow() >= 0);
}

void CChangeFlagsDlg::OnAdd() {
    // takeItem(-1) returns null, so a click with nothing selected moves nothing.
    if (QListWidgetItem* item = m_availableFlags->takeItem(m_availableFlags->currentRow()))
        m_objectFlags->addItem(item);
    UpdateButtons();
}

void CChangeFlagsDlg::OnRemove() {
    if (QListWidgetItem* item = m_objectFlags->takeItem(m_objectFlags->currentRow()))
        m_availableFlags->addItem(item);
    UpdateButtons();
}

bool CChangeFlagsDlg::OnOK() {
    // Example: m_dwFlags 0x8100, names for 0x100 and 0x200, and only the 0x200 name in the object
    // list. Then named is 0x300 and set is 0x200, and the result is (0x8100 & ~0x300) | 0x200 =
    // 0x8200.
    std::uint32_t named = 0, set = 0;
    for (std::size_t i = 0; i < m_Names.size() && i < m_Values.size(); ++i) {
        named |= m_Values[i];
        // Membership is found by exact name, so two pairs with the same name are set or cleared
        // together.
        if (!m_objectFlags->findItems(QString::fromStdString(m_Names[i]), Qt::MatchExactly).isEmpty())
            set |= m_Values[i];
    }
    // Bits that have no name in the lists are not the dialog's to clear.
    m_dwFlags = (m_dwFlags & ~named) | set;
    return true;
}

} // namespace dialogs
