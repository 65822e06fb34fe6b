/*
 * Builds a window from a parsed ArchiveContent page: a form of selectable values, a red problem
 * line that shows only when the page reports one, a sortable two-column list of entries, and a
 * footer. The constructor builds everything. addField records each label with its QLabel in
 * m_fields, and valueOf looks values up again by that same label text. Each row is a SizeRow that
 * keeps its size and its position in the page's list, so the size column sorts by number and the
 * name column keeps the page's own order.
 */
#include "ArchiveContentWindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <platform/FileNameQt.h>

using propertypage::ArchiveContent;

namespace {

// Sizes sort as numbers although they are shown as text.
class SizeRow : public QTreeWidgetItem {
public:
    // index is the row's position in page.rows(), which keeps that order whenever the name column
    // is the sort column.
    SizeRow(const propertypage::ArchiveContentRow& row, int index)
        : QTreeWidgetItem({QString::fromStdString(row.name), QString::number(row.size)}), m_size(row.size),
          m_index(index) {
        // Right-aligned to match the size header.
        setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTreeWidgetItem& other) const override {
        // The cast needs every item in the list to be a SizeRow; this window adds no other kind.
        const auto& that = static_cast<const SizeRow&>(other);
        // With no tree yet, or any column but the size column, rows compare by index. By text,
        // "5120" would sort after "20480", while by m_size 5120 comes first.
        if (treeWidget() && treeWidget()->sortColumn() == 1)
            return m_size < that.m_size;
        // The name column keeps the page's own order: names without regard to letter case.
        return m_index < that.m_index;
    }

private:
    std::uint32_t m_size;
    int m_index;
};

} // namespace

ArchiveContentWindow::ArchiveContentWindow(const ArchiveContent& page, QWidget* parent) : QWidget(parent) {
    // The archive's file name as the file dialogs show it, from its own bytes.
    const std::string& path = page.path();
    setWindowTitle(QString::fromStdString(ArchiveContent::title()) + " - " +
                   platform::ui::fileNameToQString(path.substr(path.find_last_of('/') + 1)));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    addField(form, ArchiveContent::kKindLabel, page.kind());
    addField(form, ArchiveContent::kVersionLabel, page.version());
    addField(form, ArchiveContent::kContentTypeLabel, page.contentType());
    addField(form, ArchiveContent::kCountLabel, std::to_string(page.count()));
    layout->addLayout(form);

    m_problem = new QLabel(QString::fromStdString(page.problem()), this);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet("color: #a40000;");
    // Hidden when the page reports no problem, so a good archive shows no empty line.
    m_problem->setVisible(!page.problem().empty());
    layout->addWidget(m_problem);

    auto* group = new QGroupBox(ArchiveContent::kListLabel, this);
    auto* groupLayout = new QVBoxLayout(group);
    m_list = new QTreeWidget(group);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({ArchiveContent::kFileColumn, ArchiveContent::kSizeColumn});
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(page.rows().size()));
    int index = 0;
    for (const auto& row : page.rows())
        rows.append(new SizeRow(row, index++));
    m_list->addTopLevelItems(rows);
    // Sorting is switched on only after all rows are in; sorting column 0 ascending then falls
    // back to m_index, which reproduces the page's order.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The name column takes the spare width, and the size column stays as wide as its numbers.
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    groupLayout->addWidget(m_list);
    layout->addWidget(group, 1);

    auto* footer = new QLabel(ArchiveContent::kFooter, this);
    footer->setAlignment(Qt::AlignCenter);
    footer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(footer);
    resize(420, 460);
}

QLabel* ArchiveContentWindow::addField(QFormLayout* form, const char* label, const std::string& value) {
    auto* shown = new QLabel(QString::fromStdString(value), this);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, shown);
    // The label is kept as the page's own text so valueOf can match the same string the tests pass
    // in.
    m_fields.emplace_back(label, shown);
    return shown;
}

QString ArchiveContentWindow::valueOf(const char* label) const {
    // A linear search that returns the first match; a label never added yields an empty QString.
    for (const auto& [name, shown] : m_fields)
        if (name == label)
            return shown->text();
    return {};
}
