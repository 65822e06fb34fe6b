#pragma once

// A banner drawn as a button: a grey field with a sunken edge and a large italic text with
// a light shadow. The settings server shows the current page's caption in it.

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <platform/WinUser.h>

namespace uikit {

class CCaptionButton : public QAbstractButton {
public:
    explicit CCaptionButton(QWidget* parent = nullptr);

    // Stores the text and redraws.
    void SetText(const QString& text);
    QString GetText() const { return m_strText; }

    QSize sizeHint() const override { return QSize(280, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_clrText = makeColorRef(0, 0, 192);
    COLORREF m_clrBack = makeColorRef(128, 128, 128);
    QString m_strText = "Settings";
    QFont m_font;
};

} // namespace uikit
