#include "PolySetFixture.h"
#include "TestPictures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <modulekit/SceneViewCtrl.h>
#include <platform/DialogRunner.h>
#include <platform/ModuleLoader.h>
#include <vitrine/ObjectGalleryDlg.h>

using namespace fixture;

namespace {
// Double-sided, so that the gallery's camera, which looks at them from behind, sees them.
OwnedSet WallAndDoor() {
    auto quad = [](float z) {
        PolygonDesc q = Quad(z);
        q.doubleSided = 1;
        return q;
    };
    return MakeSet({{32, 32}}, {{"Wall", {quad(0), quad(4), quad(8)}}, {"Door", {quad(1)}}});
}
} // namespace

TEST(ObjectGalleryDlg, ListsObjectsSortedAndPreviewsTheChosenOne) {
    OwnedSet set = WallAndDoor();
    CObjectGalleryDlg dialog(set.set, nullptr);
    dialog.OnInitDialog();
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Door");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "1");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "3");
    // The name takes three quarters of the client width beside a scroll bar, the count a quarter.
    const int quarter =
        (list->width() - 2 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / 4;
    EXPECT_EQ(list->columnWidth(0), 3 * quarter);
    EXPECT_GT(list->columnWidth(0), list->width() / 2);
    EXPECT_EQ(dialog.Preview()->GetGroup(), &set.set->pGroups[1]) << "Door, the set's second group";
    EXPECT_TRUE(dialog.Preview()->m_bZSort);
    EXPECT_TRUE(dialog.ZSortAction()->isChecked());
    // Another item: the preview is given nothing for the old item, then the new item's group;
    // choosing the same item again gives it nothing more.
    std::vector<POLYGROUP*> shown;
    dialog.Preview()->onPolyGroup = [&](POLYGROUP* group) { shown.push_back(group); };
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(shown, (std::vector<POLYGROUP*>{nullptr, &set.set->pGroups[0]}));
    EXPECT_EQ(dialog.Preview()->GetGroup(), &set.set->pGroups[0]);
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(shown.size(), 2u);
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(shown, (std::vector<POLYGROUP*>{nullptr, &set.set->pGroups[0], nullptr, &set.set->pGroups[1]}));
    list->setCurrentItem(list->topLevelItem(1));
    dialog.Preview()->onPolyGroup = nullptr;
    dialog.ZSortAction()->trigger();
    EXPECT_FALSE(dialog.Preview()->m_bZSort);
    EXPECT_FALSE(dialog.ZSortAction()->isChecked());
    dialog.show();
    dialog.Preview()->Render();
    QApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    // The preview shows the wall over its background: the corner is background, the middle is
    // the wall, which covers a good part of the picture; the dialog shows that picture.
    const QImage picture = dialog.Preview()->Picture();
    ASSERT_FALSE(picture.isNull());
    const QRgb background = picture.pixel(1, 1);
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    EXPECT_NE(picture.pixel(middle), background);
    EXPECT_GT(PixelsOtherThan(picture, background), picture.width() * picture.height() / 10);
    const QPoint inDialog = dialog.Preview()->mapTo(&dialog, middle);
    EXPECT_EQ(shot.pixel(inDialog) & 0xFFFFFF, picture.pixel(middle) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(dialog.Preview()->mapTo(&dialog, QPoint(1, 1))) & 0xFFFFFF, background & 0xFFFFFF);
    KeepTestPicture(shot, "object-gallery");
}

// A name is edited in place (F2, or a click on the chosen name) and the edit is not kept: when
// it ends, with Return or Escape, the label and the set still hold the object's name.
TEST(ObjectGalleryDlg, NamesAreEditedInPlaceAndTheEditIsNotKept) {
    for (const Qt::Key ending : {Qt::Key_Return, Qt::Key_Escape}) {
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(std::string(byClick ? "a click on the chosen name" : "F2") +
                         (ending == Qt::Key_Return ? ", Return" : ", Escape"));
            OwnedSet set = WallAndDoor();
            CObjectGalleryDlg dialog(set.set, nullptr);
            dialog.OnInitDialog();
            dialog.show();
            QTreeWidget* list = dialog.List();
            list->setFocus();
            QApplication::processEvents();
            QTreeWidgetItem* door = list->topLevelItem(0);
            if (byClick) {
                const QPoint name = list->visualItemRect(door).topLeft() + QPoint(10, 5);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, name);
                QTest::qWait(QApplication::doubleClickInterval() + 50);
            } else {
                QTest::keyClick(list, Qt::Key_F2);
            }
            QLineEdit* editor = list->viewport()->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr) << "no edit box opened";
            EXPECT_EQ(editor->text(), "Door");
            editor->selectAll();
            QTest::keyClicks(editor, "Gate");
            QTest::keyClick(editor, ending);
            QApplication::processEvents();
            EXPECT_EQ(door->text(0), "Door");
            EXPECT_STREQ(set.set->pGroups[1].pszObjectName, "Door");
            EXPECT_EQ(door->text(1), "1");
        }
    }
}

TEST(ObjectGalleryDlg, AnEmptyOrMissingSetGivesAnEmptyList) {
    OwnedSet empty = MakeSet({}, {});
    for (POLYSET* set : {empty.set, static_cast<POLYSET*>(nullptr)}) {
        CObjectGalleryDlg dialog(set, nullptr);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
        EXPECT_EQ(dialog.Preview()->GetGroup(), nullptr);
    }
}

TEST(VitrineExports, TheLibraryRunsTheGalleryAndLeavesZeroInTheResult) {
    platform::Module vitrine("Vitrine.dll");
    ASSERT_TRUE(vitrine) << platform::lastModuleError();
    using Display = BOOL (*)(POLYSET*, DWORD*);
    auto initialize = vitrine.function<BOOL (*)(void (*)(const char*))>("Initialize");
    auto open = vitrine.function<BOOL (*)(HWND)>("OpenObjectGallery");
    auto display = vitrine.function<Display>("DisplayObjectGallery");
    auto close = vitrine.function<BOOL (*)(DWORD)>("CloseObjectGallery");
    ASSERT_TRUE(initialize && open && display && close && vitrine.function<BOOL (*)()>("RegisterControls"));
    static std::string status;
    EXPECT_TRUE(initialize([](const char* text) { status = text; }));
    EXPECT_EQ(status, "Initializing Object Gallery...");
    OwnedSet set = WallAndDoor();
    std::vector<int> counts;
    platform::ui::setDialogRunner([&](QDialog& dialog) {
        counts.push_back(dialog.findChild<QTreeWidget*>("objects")->topLevelItemCount());
        return IDOK;
    });
    DWORD value = 77;
    EXPECT_TRUE(open(nullptr));
    EXPECT_TRUE(display(set.set, &value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(display(nullptr, nullptr));
    EXPECT_TRUE(close(0));
    platform::ui::setDialogRunner(nullptr);
    EXPECT_EQ(counts, (std::vector<int>{2, 0}));
}

// Object names are game text (Windows-1252 bytes): the list shows them decoded, sorts what it
// shows by the user's collation, and leaves the set's bytes alone.
TEST(ObjectGalleryDlg, NamesAreShownDecodedFromTheGamesCodePage) {
    const struct {
        const char* bytes;
        const char* shownUtf8;
    } names[] = {
        {"Wall", "Wall"},
        {"\xdc"
         "ber",
         "\xc3\x9c"
         "ber"},
        {"Cr\xfcte 1", "Cr\xc3\xbcte 1"},
        {"\x80uro", "\xe2\x82\xac"
                    "uro"},
        {"x\x8dy", "x\xc2\x8dy"},
    };
    std::vector<GroupDesc> groups;
    for (const auto& name : names)
        groups.push_back({name.bytes, {Quad(0)}});
    OwnedSet set = MakeSet({{32, 32}}, groups);
    CObjectGalleryDlg dialog(set.set, nullptr);
    dialog.OnInitDialog();
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), int(std::size(names)));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const int group = list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
        SCOPED_TRACE(names[group].shownUtf8);
        EXPECT_EQ(list->topLevelItem(row)->text(0), QString::fromUtf8(names[group].shownUtf8));
        EXPECT_STREQ(set.set->pGroups[group].pszObjectName, names[group].bytes);
        // A list a person reads sorts by the user's collation, not by code point.
        if (row > 0) {
            EXPECT_LE(QString::localeAwareCompare(list->topLevelItem(row - 1)->text(0),
                                                  list->topLevelItem(row)->text(0)),
                      0);
        }
    }
}
