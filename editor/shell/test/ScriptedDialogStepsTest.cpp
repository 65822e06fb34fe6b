#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>
#include <platform/WinUser.h>
#include <shell/ScriptedDialogSteps.h>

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
