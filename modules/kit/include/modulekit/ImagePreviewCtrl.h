#pragma once

// CImagePreviewCtrl: shows one bitmap stretched into its frame. It owns the bitmap it shows.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <scene/DibBitmap.h>

class CImagePreviewCtrl : public QWidget {
public:
    explicit CImagePreviewCtrl(QWidget* parent = nullptr);
    ~CImagePreviewCtrl() override;

    bool CreateFromItem(QWidget* placeholder);
    // Takes ownership of `bitmap` (NULL allowed) and drops the one shown before.
    void SetBitmap(CDibBitmap* bitmap, std::uint32_t width, std::uint32_t height);
    const CDibBitmap* GetBitmap() const { return m_pBitmap.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<CDibBitmap> m_pBitmap;
    std::uint32_t m_nWidth = 0, m_nHeight = 0;
};
