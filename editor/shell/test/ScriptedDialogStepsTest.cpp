#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <platform/WinUser.h>
#include <shell/ScriptedDialogSteps.h>
#include <uikit/QxMultiDlgPage.h>
#include <uikit/QxMultiDlgServer.h>
#include <unistd.h>

namespace {

struct StepsRig {
    std::vector<std::string> log;
    shell::ScriptedDialogSteps steps{
        [this](const std::string& kind, const std::string& text) { log.push_back(kind + ": " + text); }};
    QDialog dialog;
    QLineEdit* edit = new QLineEdit(&dialog);
    QCheckBox* check = new QCheckBox("&Flag", &dialog);
    QListWidget* list = new QListWidget(&dialog);
    std::string typed;
    StepsRig() {
        edit->setObjectName("name");
        check->setObjectName("flag");
        list->setObjectName("items");
        list->addItems({"a", "b", "c"});
        QObject::connect(edit, &QLineEdit::textEdited,
                         [this](const QString& text) { typed = text.toStdString(); });
    }
    void queue(const std::string& step) {
        std::string error;
        ASSERT_TRUE(steps.Queue(step, &error)) << error;
    }
};

} // namespace

TEST(ScriptedDialogSteps, WorksTheDialogAndEndsAsTold) {
    StepsRig rig;
    rig.queue("set-text name two  words");
    rig.queue("click flag");
    rig.queue("select items 2");
    rig.queue("expect-text name two  words");
    rig.queue("expect-checked flag 1");
    rig.queue("expect-rows items 3");
    rig.queue("end IDOK");
    bool failed = true;
    EXPECT_EQ(rig.steps.Run(rig.dialog, &failed), IDOK);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(rig.steps.Empty());
    EXPECT_EQ(rig.typed, "two  words");
    EXPECT_TRUE(rig.check->isChecked());
    EXPECT_EQ(rig.list->currentRow(), 2);
}

// A name in a script: \xHH is a byte of it, every other character stands for itself.
TEST(ScriptedDialogSteps, ScriptNamesSpellBytes) {
    const std::pair<const char*, std::string> cases[] = {
        {"Cr\\xfcte 1", "Cr\xfcte 1"},
        {"\\x80\\x81\\X9F", "\x80\x81\\X9F"}, // a capital X is no escape
        {"walls\\steel.rim", "walls\\steel.rim"},
        {"end\\x8", "end\\x8"},
        {"\\xzz", "\\xzz"},
    };
    for (const auto& [script, bytes] : cases)
        EXPECT_EQ(shell::ScriptBytes(script), bytes) << script;
}

// A list's item chosen by the name a level holds, shown decoded from the game's code page.
TEST(ScriptedDialogSteps, SelectsAnItemByItsBytes) {
    StepsRig rig;
    rig.list->addItem(QString::fromUtf8("Cr\u00fcte \u20ac"));
    rig.queue("select-item items Cr\\xfcte \\x80");
    rig.queue("end IDOK");
    bool failed = true;
    EXPECT_EQ(rig.steps.Run(rig.dialog, &failed), IDOK);
    EXPECT_FALSE(failed);
    EXPECT_EQ(rig.list->currentRow(), 3);
    rig.queue("select-item items Crate");
    EXPECT_EQ(rig.steps.Run(rig.dialog, &failed), IDCANCEL);
    EXPECT_TRUE(failed);
}

TEST(ScriptedDialogSteps, BadStepsAreRefusedAndFailuresEndTheDialog) {
    StepsRig rig;
    std::string error;
    for (const char* bad : {"", "wave name", "click", "drag name 1 2 3", "drag name a b c d", "end IDYES",
                            "select items x", "expect-checked flag 2"}) {
        EXPECT_FALSE(rig.steps.Queue(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(rig.steps.Empty());
    // A missing control, or a check that does not hold, ends the dialog with Cancel.
    for (const char* step : {"click nothere", "expect-checked flag 1", "select items 7"}) {
        rig.queue(step);
        rig.queue("end IDOK");
        bool failed = false;
        EXPECT_EQ(rig.steps.Run(rig.dialog, &failed), IDCANCEL) << step;
        EXPECT_TRUE(failed) << step;
        EXPECT_TRUE(rig.steps.Empty());
    }
    // Without an end step the dialog is cancelled.
    bool failed = true;
    EXPECT_EQ(rig.steps.Run(rig.dialog, &failed), IDCANCEL);
    EXPECT_FALSE(failed);
}

// Pages of a property sheet (tabs) and of a page tree, chosen by label or number and saved one
// picture each.
TEST(ScriptedDialogSteps, ChoosesAndPhotographsEveryPage) {
    StepsRig rig;
    auto* tabs = new QTabWidget(&rig.dialog);
    for (const char* label : {"&General", "Sound && Light", "Flags"})
        tabs->addTab(new QWidget, label);
    // A tree that is no settings page tree (a browser's list) has no pages.
    auto* tree = new QTreeWidget(&rig.dialog);
    new QTreeWidgetItem(tree, QStringList{"Index 2"});
    rig.queue("page Sound & Light");
    rig.queue("end IDOK");
    EXPECT_EQ(rig.steps.Run(rig.dialog, nullptr), IDOK);
    EXPECT_EQ(tabs->currentIndex(), 1);
    rig.queue("page 2");
    rig.queue("end IDOK");
    EXPECT_EQ(rig.steps.Run(rig.dialog, nullptr), IDOK);
    EXPECT_EQ(tabs->currentIndex(), 2);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qm-pages-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rig.log.clear();
    rig.queue("screenshot-pages " + (dir / "sheet").string());
    bool failed = true;
    rig.steps.Run(rig.dialog, &failed);
    EXPECT_FALSE(failed);
    for (const char* file : {"sheet-00-general.png", "sheet-01-sound---light.png", "sheet-02-flags.png"})
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
    EXPECT_FALSE(std::filesystem::exists(dir / "sheet-03-index-2.png"));

    // The page tree of a settings dialog: its items are pages.
    struct TwoPages : uikit::CQxMultiDlgServer {
        TwoPages() : CQxMultiDlgServer(nullptr, 0) {}
        void AddPages() override {
            const uikit::HTREEITEM folder = AddFolder(uikit::TVI_ROOT(), "Fullscreen Mode");
            AddPage(folder, uikit::TVI_LAST(), 1, "Render Device", &first);
            AddPage(folder, uikit::TVI_LAST(), 2, "Key Assignments", &second);
        }
        uikit::CQxMultiDlgPage first{1}, second{2};
    } server;
    server.OnInitDialog();
    rig.queue("page Key Assignments");
    rig.queue("end IDOK");
    EXPECT_EQ(rig.steps.Run(server, nullptr), IDOK);
    EXPECT_EQ(server.GetTree()->currentItem()->text(0), "Key Assignments");
    EXPECT_EQ(tabs->currentIndex(), 0) << "the first page is shown again";
    std::filesystem::remove_all(dir);

    // A page that is not there fails the dialog.
    rig.queue("page Nothing");
    rig.queue("end IDOK");
    EXPECT_EQ(rig.steps.Run(rig.dialog, &failed), IDCANCEL);
    EXPECT_TRUE(failed);
}
