#include "PolySetFixture.h"

#include <QLabel>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <skinwright/PolyTexCtrl.h>

namespace {

struct DragRig {
    CDibBitmap bitmap{64, 32};
    std::vector<float> uvs;
    CPolyTexCtrl ctrl;
    QLabel status;
    int moves = 0;
    DragRig(std::vector<float> coordinates, bool withImage) : uvs(std::move(coordinates)) {
        ctrl.resize(400, 300);
        ctrl.SetStatusText(&status);
        if (withImage)
            ctrl.SetBitmap(&bitmap, 64, 32);
        ctrl.SetPolygonUV(uvs.data(), std::uint32_t(uvs.size() / 2));
        ctrl.onCornerMoved = [this] { ++moves; };
        ctrl.show();
    }
    void press(QPoint at) {
        QTest::mousePress(&ctrl, Qt::LeftButton, {}, at);
        grabbedDuringDrag = grabbedDuringDrag || QWidget::mouseGrabber() == &ctrl;
    }
    // A move with the left button held, as the toolkit delivers it to the pressed control
    // wherever the mouse is.
    void moveTo(QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), ctrl.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&ctrl, &move);
        grabbedDuringDrag = grabbedDuringDrag || QWidget::mouseGrabber() == &ctrl;
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(to);
        QTest::mouseRelease(&ctrl, Qt::LeftButton, {}, to);
    }
    bool grabbedDuringDrag = false;
};

} // namespace

TEST(PolyTexCtrl, CornersSitAtTheirTexelsTimesTheZoom) {
    DragRig rig({0.5f, 0.25f, 1, 1, 0, 0.999f}, true);
    const auto& corners = rig.ctrl.m_Outline.m_Corners;
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(corners[0], QPoint(64, 16));
    EXPECT_EQ(corners[1], QPoint(128, 64));
    EXPECT_EQ(corners[2], QPoint(0, 63)) << "truncated toward zero";
    EXPECT_EQ(rig.ctrl.m_Outline.HitTest(67, 19), 0);
    EXPECT_EQ(rig.ctrl.m_Outline.HitTest(69, 16), -1);
}

TEST(PolyTexCtrl, DraggingACornerWritesExactCoordinates) {
    DragRig rig({0.5f, 0.25f, 1, 1, 0, 1, 0.25f, 0.75f}, true);
    rig.drag(QPoint(64, 16), QPoint(96, 48));
    EXPECT_FLOAT_EQ(rig.uvs[0], 0.75f); // 96 / (64 x 2)
    EXPECT_FLOAT_EQ(rig.uvs[1], 0.75f); // 48 / (32 x 2)
    EXPECT_FLOAT_EQ(rig.uvs[2], 1.0f);
    EXPECT_EQ(rig.moves, 1);
    EXPECT_EQ(rig.status.text(), "U=0.75000  V=0.75000  Uoffs=0.00000  Voffs=0.00000");
    // Scrolled by 10 texels, the same window point is 10 content pixels further.
    rig.ctrl.Scroll(10, -50);
    EXPECT_EQ(rig.ctrl.m_nScrollY, 0);
    rig.drag(QPoint(96 - 10, 48), QPoint(118, 48));
    EXPECT_FLOAT_EQ(rig.uvs[0], 1.0f);
}

// The control does not hold the mouse during a drag: moves outside it neither move the corner
// nor change the status line, and the drag goes on when the mouse comes back in.
TEST(PolyTexCtrl, ADragOutsideTheControlLeavesTheCornerAtTheEdge) {
    DragRig rig({0.5f, 0.25f, 1, 1, 0, 1, 0.25f, 0.75f}, true);
    rig.press(QPoint(64, 16));
    rig.moveTo(QPoint(390, 40)); // the control is 400 x 300
    EXPECT_FLOAT_EQ(rig.uvs[0], 390.0f / 128);
    const QString inside = rig.status.text();
    for (QPoint outside :
         {QPoint(400, 40), QPoint(600, 40), QPoint(-5, 40), QPoint(100, 300), QPoint(100, -1)}) {
        SCOPED_TRACE(testing::Message() << outside.x() << "," << outside.y());
        rig.moveTo(outside);
        EXPECT_FLOAT_EQ(rig.uvs[0], 390.0f / 128);
        EXPECT_FLOAT_EQ(rig.uvs[1], 40.0f / 64);
        EXPECT_EQ(rig.status.text(), inside);
    }
    EXPECT_EQ(rig.moves, 1);
    rig.moveTo(QPoint(200, 100));
    EXPECT_FLOAT_EQ(rig.uvs[0], 200.0f / 128);
    EXPECT_FLOAT_EQ(rig.uvs[1], 100.0f / 64);
    EXPECT_EQ(rig.moves, 2);
    QTest::mouseRelease(&rig.ctrl, Qt::LeftButton, {}, QPoint(600, 40));
    EXPECT_EQ(rig.ctrl.m_nDragged, -1);
    EXPECT_FALSE(rig.grabbedDuringDrag) << "the mouse is not captured";
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// Without a picture the control is black without an outline, and a press where the corners
// would be takes none: a texel without a size cannot turn a drag into coordinates, which would
// otherwise be divided by zero into infinite ones. With a picture the same drag moves a corner.
TEST(PolyTexCtrl, APolygonWithoutAnImageShowsNothingAndTakesNoDrag) {
    for (const bool withImage : {false, true}) {
        SCOPED_TRACE(withImage ? "with an image" : "without an image");
        const std::vector<float> start{0, 0, 1, 0, 0, 1};
        DragRig rig(start, withImage);
        const QImage picture = rig.ctrl.grab().toImage();
        int outline = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                outline += picture.pixelColor(x, y).red() > 128 ? 1 : 0;
        rig.drag(QPoint(1, 1), QPoint(64, 32));
        for (const float uv : rig.uvs)
            EXPECT_TRUE(std::isfinite(uv));
        if (withImage) {
            EXPECT_GT(outline, 0) << "the outline in yellow over the texture";
            EXPECT_EQ(rig.moves, 1);
            EXPECT_FLOAT_EQ(rig.uvs[0], 0.5f); // 64 / (64 x 2)
            EXPECT_FLOAT_EQ(rig.uvs[1], 0.5f); // 32 / (32 x 2)
        } else {
            EXPECT_EQ(outline, 0) << "black, not even the outline";
            EXPECT_EQ(rig.moves, 0);
            EXPECT_EQ(rig.uvs, start);
            EXPECT_EQ(rig.status.text(), "U=0.00000  V=0.00000  Uoffs=0.00000  Voffs=0.00000");
        }
    }
}

TEST(PolyTexCtrl, TheOutlineHoldsEveryCornerOfThePolygon) {
    DragRig rig({0, 0, 0.2f, 0, 0.4f, 0.2f, 0.2f, 0.4f, 0, 0.2f}, true);
    ASSERT_EQ(rig.ctrl.m_Outline.m_Corners.size(), 5u);
    rig.drag(rig.ctrl.m_Outline.m_Corners[4], QPoint(0, 32));
    EXPECT_FLOAT_EQ(rig.uvs[9], 0.5f);
    const float nan = std::nanf("");
    std::vector<float> broken{nan, 1e30f, 0, 0, 1, 1};
    rig.ctrl.SetPolygonUV(broken.data(), 3);
    EXPECT_EQ(rig.ctrl.m_Outline.m_Corners[0].x(), 0);
}
