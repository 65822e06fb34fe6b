// The small editing dialogs: the screenshot parameters, the resource file paths, the texture
// replacement, the two texture-coordinate dialogs and the position entry.

#include "DialogPictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <dialogs/ColourSwatchRow.h>
#include <dialogs/EnterPositionDlg.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/ReplaceTexturesDlg.h>
#include <dialogs/RotateUVDlg.h>
#include <dialogs/ScreenshotDlg.h>
#include <dialogs/TexOpDlg.h>
#include <gtest/gtest.h>
#include <memory>
#include <platform/ScriptedPrompts.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <uikit/ColorPickerCtrl.h>
#include <uikit/PictureListCtrl.h>
#include <uikit/QxPopupFrame.h>

namespace {

using namespace dialogs;
using platform::ui::ScriptedPromptBackend;

// Installs scripted answers for the prompts a test expects, and checks they were all used.
struct Prompts {
    Prompts() { platform::ui::setPromptBackend(backend); }
    ~Prompts() {
        platform::ui::setPromptBackend(nullptr);
        EXPECT_EQ(backend->remaining(), 0u);
    }
    std::shared_ptr<ScriptedPromptBackend> backend = std::make_shared<ScriptedPromptBackend>();
    ScriptedPromptBackend* operator->() { return backend.get(); }
};

TEST(ScreenshotDlgTest, PresetsCustomSizesAndAspect) {
    CScreenshotDlg dialog;
    dialog.EnsureInitialised();
    EXPECT_EQ(dialog.m_depthList->currentIndex(), 2);
    EXPECT_EQ(dialog.m_sizeList->count(), 6);
    EXPECT_EQ(dialog.m_resolutionList->itemText(5), "1200 DPI");
    dialog.m_sizeList->setCurrentIndex(2);
    dialog.ApplySizeRule();
    EXPECT_EQ(dialog.m_widthEdit->text(), "640");
    EXPECT_EQ(dialog.m_heightEdit->text(), "480");
    EXPECT_FALSE(dialog.m_widthEdit->isEnabled());
    EXPECT_FALSE(dialog.m_heightEdit->isEnabled());
    EXPECT_FALSE(dialog.m_aspectBox->isEnabled());
    dialog.m_sizeList->setCurrentIndex(0);
    dialog.ApplySizeRule();
    dialog.m_aspectBox->setChecked(true);
    dialog.OnAspectClicked();
    EXPECT_FALSE(dialog.m_heightEdit->isEnabled());
    dialog.m_widthEdit->setText("1000");
    dialog.OnWidthEdited();
    EXPECT_EQ(dialog.m_heightEdit->text(), "750");
    EXPECT_EQ(dialog.m_sizeList->currentIndex(), 0);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_dwWidth, 1000u);
    EXPECT_EQ(dialog.m_dwHeight, 750u);
}

// The dialog opens on a size its first OK takes: the size handed in when that can be taken
// (as Custom), else the 640 x 480 preset with its controls locked.
TEST(ScreenshotDlgTest, OpensOnASizeThatCanBeTaken) {
    const struct {
        const char* name;
        std::uint32_t width, height; // handed in before the dialog opens
        int size;
        std::uint32_t takenWidth, takenHeight;
    } cases[] = {
        {"nothing handed in", 0, 0, 2, 640, 480},
        {"the game pane's size", 1023, 707, 0, 1023, 707},
        {"one by one", 1, 1, 0, 1, 1},
        {"2000 by 2000", 2000, 2000, 0, 2000, 2000},
        {"too wide", 2001, 600, 2, 640, 480},
        {"no height", 800, 0, 2, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prompts prompts; // nothing may be refused
        CScreenshotDlg dialog;
        dialog.m_dwWidth = c.width;
        dialog.m_dwHeight = c.height;
        dialog.show();
        EXPECT_EQ(dialog.m_sizeList->currentIndex(), c.size);
        EXPECT_EQ(dialog.m_widthEdit->isEnabled(), c.size == 0);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_dwWidth, c.takenWidth);
        EXPECT_EQ(dialog.m_dwHeight, c.takenHeight);
        EXPECT_EQ(dialog.m_nSize, c.size);
    }
}

// Each side must lie in 1..2000: a refused side names that range and keeps the dialog open
// with the last good values.
TEST(ScreenshotDlgTest, RefusesSidesOutsideOneTo2000) {
    const struct {
        const char* name;
        const char* width;
        const char* height;
        bool accepted;
    } cases[] = {
        {"zero width", "0", "480", false},         {"zero height", "640", "0", false},
        {"width over 2000", "2001", "480", false}, {"height over 2000", "640", "2001", false},
        {"not a number", "wide", "480", false},    {"one by one", "1", "1", true},
        {"2000 by 2000", "2000", "2000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prompts prompts;
        if (!c.accepted)
            prompts->answerMessage(IDOK, "Please enter an integer between 1 and 2000.");
        CScreenshotDlg dialog;
        dialog.m_dwWidth = 320;
        dialog.m_dwHeight = 240;
        dialog.show();
        dialog.m_widthEdit->setText(c.width);
        dialog.m_heightEdit->setText(c.height);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.m_dwWidth, std::stoul(c.width));
            EXPECT_EQ(dialog.m_dwHeight, std::stoul(c.height));
        }
    }
}

TEST(ReplaceTexturesDlgTest, ReplacesEveryTextureOfTheClickedName) {
    CZorTextureList textures;
    textures.Add("walls\\door.rim", 1);
    textures.Add("floor\\tiles.rim", 3);
    CReplaceTexturesDlg dialog(nullptr, &textures, "/games/zor");
    dialog.EnsureInitialised();
    EXPECT_EQ(dialog.m_pictures->GetCount(), 2);
    {
        Prompts prompts;
        prompts->answerFile("/games/zor/graphics/walls/steel.rim");
        prompts->answerMessage(IDYES, "replace all instances");
        // Names are compared without regard to case.
        dialog.OnPictureClicked("WALLS\\DOOR.RIM");
    }
    EXPECT_EQ(textures.FindById(1)->m_strName, "walls\\steel.rim");
    EXPECT_EQ(textures.FindById(3)->m_strName, "floor\\tiles.rim");
    EXPECT_EQ(dialog.m_pictures->GetCount(), 2);
    EXPECT_EQ(dialog.m_pictures->GetCaption(0), "walls\\steel.rim");
    {
        // A file outside the graphics folder (or a sound) changes nothing and asks nothing.
        Prompts prompts;
        prompts->answerFile("/tmp/steel.rim");
        dialog.OnPictureClicked("floor\\tiles.rim");
    }
    {
        Prompts prompts;
        prompts->answerFile("/games/zor/graphics/floor/wood.rim");
        prompts->answerMessage(IDNO);
        dialog.OnPictureClicked("floor\\tiles.rim");
    }
    EXPECT_EQ(textures.FindById(3)->m_strName, "floor\\tiles.rim");
}

// Names are the level's bytes: the captions show them decoded from the game's code page, and two
// names that differ only in a byte above 0x7F are two textures (only A to Z match either case).
TEST(ReplaceTexturesDlgTest, NamesDifferingAboveAsciiAreTwoTextures) {
    CZorTextureList textures;
    textures.Add("walls\\t\xfcr.rim", 1);
    textures.Add("walls\\t\xdcr.rim", 2);
    textures.Add("walls\\t\x81r.rim", 3);
    CReplaceTexturesDlg dialog(nullptr, &textures, "/games/zor");
    dialog.EnsureInitialised();
    ASSERT_EQ(dialog.m_pictures->GetCount(), 3);
    const QString captions[3] = {QString::fromUtf8("walls\\t\u00fcr.rim"),
                                 QString::fromUtf8("walls\\t\u00dcr.rim"),
                                 QString::fromUtf8("walls\\t\u0081r.rim")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.m_pictures->GetCaption(i), captions[i]) << i;
    {
        Prompts prompts;
        prompts->answerFile("/games/zor/graphics/walls/steel.rim");
        prompts->answerMessage(IDYES, "replace all instances");
        dialog.m_pictures->onPictureClicked(0); // as a click on the first picture
    }
    EXPECT_EQ(textures.FindById(1)->m_strName, "walls\\steel.rim");
    EXPECT_EQ(textures.FindById(2)->m_strName, "walls\\t\xdcr.rim");
    EXPECT_EQ(textures.FindById(3)->m_strName, "walls\\t\x81r.rim");
    EXPECT_EQ(dialog.ReplaceTexture("WALLS\\T\x81R.RIM", "walls\\wood.rim"), 1);
    EXPECT_EQ(textures.FindById(2)->m_strName, "walls\\t\xdcr.rim");
    EXPECT_EQ(textures.FindById(3)->m_strName, "walls\\wood.rim");
}

// The dialog shows the kit's picture list: every texture unscaled and captioned with its name,
// side by side; a click on another picture than the current one asks for the new file, a
// click on the current one or a double click asks nothing.
TEST(ReplaceTexturesDlgTest, ThePictureListShowsTexturesUnscaledAndAsksOnAClickOnAnother) {
    CZorTextureList textures;
    textures.Add("walls\\door.rim", 1);
    textures.Add("floor\\tiles.rim", 3);
    textures.Add("sky\\clouds.rim", 4);
    const std::uint32_t sizes[3][2] = {{64, 32}, {128, 128}, {16, 16}};
    int k = 0;
    for (CZorTexture* t = textures.First(); t; t = t->m_pNext, ++k) {
        t->m_nWidth = sizes[k][0];
        t->m_nHeight = sizes[k][1];
    }
    CReplaceTexturesDlg dialog(nullptr, &textures, "/games/zor");
    dialog.show();
    uikit::CPictureListCtrl& list = *dialog.m_pictures;
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCaption(1), "floor\\tiles.rim");
    // Unscaled: each picture takes its own width plus the frame, one after the other.
    const std::vector<int> lefts = list.ItemLefts();
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_EQ(lefts[1] - lefts[0], 64 + 3);
    EXPECT_EQ(lefts[2] - lefts[1], 128 + 3);
    // The tallest picture and its caption fit.
    EXPECT_GE(list.height(), int(uikit::CPictureListCtrl::MeasureItem(128, 128).height()));
    const int y = 10;
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(lefts[0] + 5, y)); // the current one
    {
        Prompts prompts;
        prompts->cancelFile();
        QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(lefts[2] + 5, y));
    }
    EXPECT_EQ(list.GetCurrent(), 2);
    QTest::mouseDClick(&list, Qt::LeftButton, {}, QPoint(lefts[2] + 5, y)); // current: nothing
    EXPECT_EQ(dialog.m_nReplaced, 0);
}

TEST(TexOpDlgTest, CallerNamesTheDialogAndValuesComeBack) {
    CTexOpDlg dialog;
    dialog.m_strCaption = "Scale Texture";
    dialog.m_strPrompt = "Scale the texture coordinates by :";
    dialog.m_fU = 2.5f;
    dialog.EnsureInitialised();
    EXPECT_EQ(dialog.windowTitle(), "Scale Texture");
    EXPECT_EQ(dialog.m_uLabel->text(), "U - Coord");
    EXPECT_EQ(dialog.m_uEdit->text(), "2.5");
    dialog.m_vEdit->setText("-0.125");
    dialog.accept();
    EXPECT_FLOAT_EQ(dialog.m_fU, 2.5f);
    EXPECT_FLOAT_EQ(dialog.m_fV, -0.125f);
}

// A typed position is one a level can hold: a number a 32-bit integer holds (the largest one
// as the float it becomes); anything else keeps the dialog open and the values as they were.
TEST(EnterPositionDlgTest, TakesOnlyPositionsALevelCanHold) {
    const struct {
        const char* text;
        bool taken;
        float value;
    } cases[] = {
        {"12.5", true, 12.5f},
        {"-2147483648", true, -2147483648.0f},
        {"2147483647", true, 2147483648.0f},
        {"2147483904", false, 0},
        {"3e9", false, 0},
        {"-1e38", false, 0},
        {"1e300", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"twelve", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CEnterPositionDlg dialog;
        dialog.m_fX = 1;
        dialog.m_fY = 2;
        dialog.m_fZ = 3;
        dialog.show();
        dialog.m_edits[1]->setText(c.text);
        {
            Prompts prompts;
            if (!c.taken)
                prompts->answerMessage(IDOK, "Please enter a number between -2147483648 and 2147483647.");
            dialog.accept();
        }
        EXPECT_EQ(dialog.isVisible(), !c.taken);
        EXPECT_EQ(dialog.m_fX, 1.0f);
        EXPECT_EQ(dialog.m_fY, c.taken ? c.value : 2.0f);
        EXPECT_EQ(dialog.m_fZ, 3.0f);
    }
}

// Texture values are floats: a number past the largest float would be stored as infinity.
TEST(TexOpDlgTest, NumbersPastTheLargestFloatAreRefused) {
    for (const char* text : {"1e39", "-1e300", "inf", "nan"}) {
        SCOPED_TRACE(text);
        CTexOpDlg dialog;
        dialog.m_fU = 0.5f;
        dialog.show();
        dialog.m_uEdit->setText(text);
        {
            Prompts prompts;
            prompts->answerMessage(IDOK, "Please enter a number.");
            dialog.accept();
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.m_fU, 0.5f);
    }
    CTexOpDlg dialog;
    dialog.show();
    dialog.m_uEdit->setText("3e38");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_fU, 3e38f);
}

TEST(RotateUVDlgTest, NeedsADirection) {
    CRotateUVDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.m_direction->checkedId(), -1);
    dialog.m_angleEdit->setText("90");
    {
        Prompts prompts;
        prompts->answerMessage(IDOK, "direction");
        dialog.accept();
    }
    EXPECT_TRUE(dialog.isVisible());
    dialog.m_direction->button(CRotateUVDlg::CounterClockwise)->setChecked(true);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FLOAT_EQ(dialog.m_fAngle, 90.0f);
    EXPECT_EQ(dialog.m_nDirection, CRotateUVDlg::CounterClockwise);
}

TEST(ColourSwatchRowTest, ThePopupPickerTracksIntoTheSwatch) {
    QWidget dialog;
    dialog.resize(300, 200);
    auto* row = new CColourSwatchRow(&dialog);
    row->setGeometry(10, 10, 120, 24);
    COLORREF told = 1;
    row->SetChangedHandler([&](COLORREF colour) { told = colour; });
    row->SetColor(0x646464);
    dialog.show();
    EXPECT_FALSE(row->Picker()->isVisible());
    row->OpenPopup();
    ASSERT_TRUE(row->Picker()->isVisible());
    EXPECT_EQ(row->Picker()->GetColor(), 0x646464u);
    row->Picker()->grab();
    // A click takes the colour under it, and so does each step of a drag.
    QTest::mousePress(row->Picker(), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(row->GetColor(), row->Picker()->GetColor());
    EXPECT_EQ(told, row->GetColor());
    EXPECT_NE(row->GetColor(), 0x646464u);
    const COLORREF clicked = row->GetColor();
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 90), row->Picker()->mapToGlobal(QPointF(20, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row->Picker(), &move);
    EXPECT_NE(row->GetColor(), clicked);
    EXPECT_EQ(row->GetColor(), row->Picker()->GetColor());
    QTest::mouseRelease(row->Picker(), Qt::LeftButton, {}, QPoint(20, 90));
    if (auto* frame = dynamic_cast<uikit::CQxPopupFrame*>(row->Picker()->window()))
        frame->ClosePopup(TRUE);
}

TEST(SmallDialogsTest, Pictures) {
    // Every label and button with a text shows it: dark text pixels lie inside its place.
    auto keep = [](QWidget& w, const char* name) { dialogtest::ExpectTextsDrawn(w, name); };
    CScreenshotDlg screenshot;
    screenshot.show();
    keep(screenshot, "screenshot");
    CTexOpDlg texop;
    texop.m_strPrompt = "Shift the texture coordinates by :";
    texop.show();
    keep(texop, "texop");
    CRotateUVDlg rotate;
    rotate.show();
    keep(rotate, "rotate-uv");
    CZorTextureList textures;
    textures.Add("walls\\door.rim", 1);
    textures.Add("floor\\tiles.rim", 2);
    CReplaceTexturesDlg replace(nullptr, &textures, "/games/zor");
    replace.show();
    keep(replace, "replace-textures");
}

} // namespace
