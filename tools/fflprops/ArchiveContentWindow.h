#pragma once

#include <QWidget>
#include <propertypage/ArchiveContent.h>

class QLabel;
class QTreeWidget;

// The "Content" page of an FFL archive as a window of its own, for desktops whose file manager
// cannot show it in its Properties: the archive's kind, its number of files and their list.
class ArchiveContentWindow : public QWidget {
public:
    explicit ArchiveContentWindow(const propertypage::ArchiveContent& page, QWidget* parent = nullptr);

    // The shown value beside a label of the page ("Fastfile type:" ...); for tests.
    QString valueOf(const char* label) const;
    QTreeWidget* list() const { return m_list; }
    QLabel* problemLine() const { return m_problem; }

private:
    QLabel* addField(class QFormLayout* form, const char* label, const std::string& value);

    QTreeWidget* m_list = nullptr;
    QLabel* m_problem = nullptr;
    std::vector<std::pair<QString, QLabel*>> m_fields;
};
