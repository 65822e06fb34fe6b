// The import flow through the plug-in host and its three dialogs: filter text, extension
// matching, a generated .3ds through Meshport into a scene, cancels that change nothing, and
// the dialogs' own rules. Each dialog is also rendered for a look.

#include "SceneTestSupport.h"
#include "ShellTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <ThreeDsWriter.h>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <platform/ModuleLoader.h>
#include <scene/RifAccess.h>
#include <scene/ZorShape.h>
#include <scene/items/LightSet.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <shell/ExportObjectDialog.h>
#include <shell/ImportObjectOptionsDlg.h>
#include <shell/ImportRifObjectsDlg.h>
#include <shell/LoadableFilterObjects.h>

namespace m3 = meshport::test;

namespace {

// Saves a PNG of the dialog only when QM_DIALOG_PNG_DIR names a folder, so the pictures never
// affect a result. adjustSize first sizes the dialog to its layout's size hint, so the grab shows
// every control.
void SaveLook(QWidget& dialog, const char* name) {
    if (const char* folder = std::getenv("QM_DIALOG_PNG_DIR")) {
        dialog.adjustSize();
        dialog.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }
}

// Builds a .3ds through the Meshport test writer with two objects, pillar and stone, on one small
// mesh, plus a lamp light when asked, and returns its path. The file ends in .3DS, so importing it
// depends on the case-insensitive extension match the filter test checks.
std::string WriteMeshFile(const std::filesystem::path& dir, bool withLight) {
    m3::SceneDesc desc;
    m3::MeshDesc mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}};
    mesh.faces = {{0, 1, 2}, {0, 1, 3}};
    desc.objects.push_back({"pillar", false, false, mesh, {}});
    desc.objects.push_back({"stone", false, false, mesh, {}});
    if (withLight) {
        m3::LightDesc lamp;
        lamp.position = {1, 1, 1};
        desc.objects.push_back({"lamp", false, false, {}, lamp});
    }
    const auto path = dir / "mesh.3DS";
    m3::Write3dsFile(desc, path);
    return path.string();
}

// Counts the items of a chain linked through m_pNext; a null head gives 0, which is how these
// tests check that a scene list is empty.
std::uint32_t Count(const CZorObject2* chain) {
    std::uint32_t n = 0;
    for (; chain; chain = chain->m_pNext)
        ++n;
    return n;
}

} // namespace

// Each test gets a fresh ShellFixtureState, whose state.dir is a temporary folder and whose
// state.prompts scripts the prompts, and a filter list loaded from the PlugIn folder beside the
// executable with no status callback.
class ImportFlowTest : public testing::Test {
protected:
    ShellFixtureState state;
    CLoadableFilterObjects filters{platform::executableFolder() + "/PlugIn", nullptr};
};

// The import filter is pipe-separated: the plug-in's description and pattern first, then RIF, then
// all files, closed by an empty pair. Lookup needs the whole extension in any case: 3DS gives
// index 0, while x3ds (longer) and ds (only its tail) give -1, as an empty or unknown extension
// does.
TEST_F(ImportFlowTest, FilterListsThePluginThenRifAndMatchesWholeExtensions) {
    EXPECT_EQ(filters.GetImportFilter(), std::string(filters.GetFileDescription(0)) +
                                             "|*.3ds|RIF files (*.RIF)|*.RIF|All files (*.*)|*.*||");
    struct Case {
        const char* ext;
        int index;
    } cases[] = {{"3ds", 0}, {"3DS", 0}, {"x3ds", -1}, {"ds", -1}, {"", -1}, {"abc", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(filters.FindFilterForExtension(c.ext, true), c.index) << c.ext;
}

TEST_F(ImportFlowTest, AMeshFileBecomesSceneItemsAndTheSessionCloses) {
    const std::string path = WriteMeshFile(state.dir, true);
    CZorScene2 scene(nullptr);
    std::vector<std::string> offered;
    // Starts false, so a true afterwards can only mean the options dialog enabled the lights box
    // for a file that has a lamp.
    bool lightsEnabled = false;
    // The runner takes the place of showing each modal dialog and returns its result; every dialog
    // except the import options is cancelled. InitDialog fills the controls, so it runs before the
    // list and the lights box are read.
    dialogs::SetModalRunner([&](QDialog& d) {
        auto* options = dynamic_cast<CImportObjectOptionsDlg*>(&d);
        if (!options)
            return IDCANCEL;
        options->InitDialog();
        auto* list = platform::ui::controlById<QComboBox>(options, CImportObjectOptionsDlg::kReferenceListId);
        for (int i = 0; i < list->count(); ++i)
            offered.push_back(list->itemText(i).toStdString());
        lightsEnabled =
            platform::ui::controlById<QCheckBox>(options, CImportObjectOptionsDlg::kImportLightsId)
                ->isEnabled();
        // Pillar is chosen as the reference and the inventory placing is checked before accepting;
        // IDOK tells the import the options were taken.
        list->setCurrentIndex(list->findText("pillar"));
        platform::ui::controlById<QRadioButton>(options, CImportObjectOptionsDlg::kAsInventoryId)
            ->setChecked(true);
        SaveLook(*options, "import-options");
        options->accept();
        return IDOK;
    });
    // Queues the path the import's file prompt will return, so ImportScene opens the generated
    // file without a real dialog.
    state.prompts->answerFile(path);
    ASSERT_TRUE(filters.ImportScene(&scene));
    EXPECT_EQ(offered, (std::vector<std::string>{"pillar", "stone"})); // sorted
    EXPECT_TRUE(lightsEnabled);
    // The reference "pillar" is skipped (the default), "stone" is a placed object.
    EXPECT_EQ(Count(scene.m_pObjects), 1u);
    EXPECT_EQ(Count(scene.m_pModules), 0u);
    ASSERT_TRUE(scene.m_pObjects);
    EXPECT_STREQ(scene.m_pObjects->GetName(), "stone");
    ASSERT_TRUE(scene.m_pLightSet);
    EXPECT_TRUE(scene.m_pLightSet->GetFirstLight());
}

TEST_F(ImportFlowTest, CancelsAndUnknownFilesImportNothing) {
    const std::string path = WriteMeshFile(state.dir, false);
    CZorScene2 scene(nullptr);
    // Starts true, so the false checked below can only come from the dialog disabling the box.
    bool lightsEnabled = true;
    dialogs::SetModalRunner([&](QDialog& d) {
        if (auto* options = dynamic_cast<CImportObjectOptionsDlg*>(&d)) {
            options->InitDialog();
            lightsEnabled =
                platform::ui::controlById<QCheckBox>(options, CImportObjectOptionsDlg::kImportLightsId)
                    ->isEnabled();
        }
        return IDCANCEL;
    });
    state.prompts->answerFile(path);
    EXPECT_FALSE(filters.ImportScene(&scene)); // options cancelled: false and nothing changed
    EXPECT_FALSE(lightsEnabled);               // the file has no light
    EXPECT_EQ(scene.m_pObjects, nullptr);
    EXPECT_EQ(scene.m_pShapes, nullptr);

    state.prompts->cancelFile();
    EXPECT_FALSE(filters.ImportScene(&scene));
    // An unknown extension is refused with this message, which the script answers with IDOK.
    state.prompts->answerFile((state.dir / "thing.abc").string());
    state.prompts->answerMessage(IDOK, "Unable to open this kind of file !");
    EXPECT_FALSE(filters.ImportScene(&scene));
    // ImportFile skips the file prompt; .3ds finds the plug-in, but the missing file makes the
    // import fail with this message.
    state.prompts->answerMessage(IDOK, "Failed to import scene !");
    EXPECT_FALSE(filters.ImportFile(&scene, (state.dir / "missing.3ds").string()));
    // No answer left over shows that each expected message was actually shown.
    EXPECT_EQ(state.prompts->remaining(), 0u);
}

// The names are added out of order, to show the list is sorted and starts with nothing selected.
TEST_F(ImportFlowTest, OptionsEnableFollowTheirChecks) {
    CImportObjectOptionsDlg dialog;
    dialog.AddReferenceObject("b", 2);
    dialog.AddReferenceObject("a", 1);
    dialog.InitDialog();
    auto* list = platform::ui::controlById<QComboBox>(&dialog, CImportObjectOptionsDlg::kReferenceListId);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "a");
    EXPECT_EQ(list->currentIndex(), -1);
    auto* objects = platform::ui::controlById<QCheckBox>(&dialog, CImportObjectOptionsDlg::kImportObjectsId);
    auto* scaling =
        platform::ui::controlById<QCheckBox>(&dialog, CImportObjectOptionsDlg::kReferenceScalingId);
    // Each click toggles its box; accept stores 0 for both flags below, so the clicks turn both
    // boxes off. Without objects the modules choice is disabled; without reference scaling the
    // reference list and the skip box are.
    objects->click();
    EXPECT_FALSE(
        platform::ui::controlById<QRadioButton>(&dialog, CImportObjectOptionsDlg::kAsModulesId)->isEnabled());
    scaling->click();
    EXPECT_FALSE(platform::ui::controlById<QComboBox>(&dialog, CImportObjectOptionsDlg::kReferenceListId)
                     ->isEnabled());
    EXPECT_FALSE(platform::ui::controlById<QCheckBox>(&dialog, CImportObjectOptionsDlg::kSkipReferenceId)
                     ->isEnabled());
    dialog.accept(); // nothing chosen
    // Seeded with non-empty values so the checks prove GetReferenceObject clears them when no
    // reference was chosen.
    std::string name = "x";
    std::uintptr_t data = 9;
    dialog.GetReferenceObject(name, &data);
    EXPECT_EQ(name, "");
    EXPECT_EQ(data, 0u);
    EXPECT_EQ(dialog.m_bImportObjects, 0);
    EXPECT_EQ(dialog.m_bApplyReferenceScaling, 0);
}

namespace {

// A root with five RBOBJECT folders named e, d, c, b, a, and one whose OBJHEAD1 ends inside
// the name (no terminating zero).
RIFITEM* ObjectsRoot() {
    // Each header is 96 zero bytes with the name copied at offset 60 without its zero; the zeros
    // after it end the string. The names go in reverse, so a to e in the dialog shows it sorts
    // them.
    RIFITEM* root = scene::CreateFolder("ROOTFOLD");
    for (const char* name : {"e", "d", "c", "b", "a"}) {
        std::vector<std::uint8_t> header(96, 0);
        std::memcpy(header.data() + 60, name, std::strlen(name));
        RIFITEM* object = scene::CreateFolder("RBOBJECT");
        scene::InsertItem(scene::CreateLeaf("OBJHEAD1", header), object, RIFITEM_LAST);
        scene::InsertItem(object, root, RIFITEM_LAST);
    }
    std::vector<std::uint8_t> cut(64, 0);
    // Four bytes at offsets 60 to 63 fill the 64-byte leaf, so the name runs to the end of the
    // data and is read as long.
    std::memcpy(cut.data() + 60, "longname", 4); // the data ends after "long"
    RIFITEM* object = scene::CreateFolder("RBOBJECT");
    scene::InsertItem(scene::CreateLeaf("OBJHEAD1", cut), object, RIFITEM_LAST);
    scene::InsertItem(object, root, RIFITEM_LAST);
    return root;
}

std::vector<std::string> Texts(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

} // namespace

TEST_F(ImportFlowTest, RifObjectsMoveBetweenListsAndTheFactorIsClamped) {
    ASSERT_TRUE(scenetest::BindLibraries());
    RIFITEM* root = ObjectsRoot();
    ASSERT_TRUE(root);
    CImportRifObjectsDlg dialog;
    dialog.m_pRoot = root;
    // InitDialog puts every object on the import side, so Available starts empty and the
    // move-all-right button, having nothing to move, is disabled.
    dialog.InitDialog();
    SaveLook(dialog, "import-rif-objects");
    EXPECT_EQ(Texts(dialog.ToImport()), (std::vector<std::string>{"a", "b", "c", "d", "e", "long"}));
    EXPECT_EQ(dialog.Available()->count(), 0);
    EXPECT_FALSE(
        platform::ui::controlById<QPushButton>(&dialog, CImportRifObjectsDlg::kAllRightId)->isEnabled());
    dialog.OnMoveAllLeft();
    EXPECT_EQ(dialog.ToImport()->count(), 0);
    // The second and third of the first five move, exactly those.
    dialog.Available()->item(1)->setSelected(true);
    dialog.Available()->item(2)->setSelected(true);
    EXPECT_TRUE(platform::ui::controlById<QPushButton>(&dialog, CImportRifObjectsDlg::kRightId)->isEnabled());
    dialog.OnMoveRight();
    EXPECT_EQ(Texts(dialog.ToImport()), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Texts(dialog.Available()), (std::vector<std::string>{"a", "d", "e", "long"}));

    // The factor's up-down sits against the right of its edit, on its row; its arrows change
    // nothing, the factor is typed.
    QLineEdit* factor = platform::ui::controlById<QLineEdit>(&dialog, CImportRifObjectsDlg::kFactorId);
    QWidget* spin = platform::ui::controlById(&dialog, CImportRifObjectsDlg::kFactorSpinId);
    ASSERT_TRUE(spin);
    EXPECT_TRUE(spin->isVisibleTo(&dialog));
    // QRect::right() is left + width - 1, so the spin begins on the first pixel after the edit.
    EXPECT_EQ(spin->geometry().left(), factor->geometry().right() + 1);
    EXPECT_EQ(spin->geometry().top(), factor->geometry().top());
    EXPECT_EQ(spin->geometry().height(), factor->geometry().height());
    for (bool up : {true, false}) {
        ASSERT_TRUE(dialog.FactorArrow(up));
        EXPECT_EQ(dialog.FactorArrow(up)->arrowType(), up ? Qt::UpArrow : Qt::DownArrow);
        // An arrow's geometry is relative to the spin, so it is shifted by the spin's position
        // into dialog coordinates before the containment check.
        EXPECT_TRUE(spin->geometry().contains(dialog.FactorArrow(up)->geometry().translated(spin->pos())));
    }
    factor->setText("2.5");
    dialog.FactorArrow(true)->click();
    dialog.FactorArrow(false)->click();
    dialog.FactorArrow(false)->click();
    EXPECT_EQ(factor->text(), "2.5");

    struct Case {
        const char* typed;
        float stored;
    } cases[] = {{"0", 0.0001f}, {"20000", 10000}, {"abc", 0.0001f}, {"2.5", 2.5f}, {"nan", 0.0001f}};
    for (const Case& c : cases) {
        platform::ui::controlById<QLineEdit>(&dialog, CImportRifObjectsDlg::kFactorId)->setText(c.typed);
        dialog.accept();
        EXPECT_FLOAT_EQ(dialog.m_fScaling, c.stored) << c.typed;
    }
    // m_Result holds the two objects moved to the import side in list order, so the first is b.
    ASSERT_EQ(dialog.m_Result.size(), 2u);
    std::string name;
    ASSERT_TRUE(CImportRifObjectsDlg::ObjectName(dialog.m_Result[0], name));
    EXPECT_EQ(name, "b");
    EXPECT_EQ(dialog.m_nImportAs, 1);
    scene::DeleteItem(root);
}

// The only plug-in has no export session, so the filter list and creator text stay empty while the
// object list holds both names.
TEST_F(ImportFlowTest, ExportDialogShowsOnlyExportFiltersAndNeedsAFile) {
    const std::vector<std::string> names = {"hall", "crate"};
    CExportObjectDialog dialog(&filters);
    dialog.m_pNames = &names;
    dialog.InitDialog();
    SaveLook(dialog, "export-object");
    // Meshport imports only: no filter, empty texts.
    EXPECT_EQ(platform::ui::controlById<QComboBox>(&dialog, CExportObjectDialog::kFilterListId)->count(), 0);
    EXPECT_EQ(platform::ui::controlById<QLabel>(&dialog, CExportObjectDialog::kCreatorId)->text(), "");
    EXPECT_EQ(platform::ui::controlById<QComboBox>(&dialog, CExportObjectDialog::kObjectListId)->count(), 2);
    // Accepting with no path shows this message and leaves the dialog open, so result() stays 0;
    // once a path is typed, accept closes it and stores the object and path.
    state.prompts->answerMessage(IDOK, "Please enter a filename !");
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0); // still open
    platform::ui::controlById<QLineEdit>(&dialog, CExportObjectDialog::kPathId)->setText("/tmp/out.3ds");
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.m_strObjectName, "crate"); // sorted: crate first
    EXPECT_EQ(dialog.m_strFilePath, "/tmp/out.3ds");
}
