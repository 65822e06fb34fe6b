// Names as the level holds them (8-bit text in the game's code page) through every dialog that
// edits one: an object's and a module's properties, the generator sheet and the particle
// generator sheet. A name the designer leaves alone is saved byte for byte whatever bytes it
// holds; a typed name is saved in the code page; a character the code page cannot hold is
// refused by name and nothing is written.

#include "ItemCommandsFixture.h"
#include "RenderTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <commands/ItemRecords.h>
#include <dialogs/BrowseAllItemsDlg.h>
#include <dialogs/BrowseObjectsDlg.h>
#include <dialogs/GeneratorGeneralPage.h>
#include <dialogs/GeneratorSettings.h>
#include <dialogs/MoveCameraDlg.h>
#include <dialogs/ObjectPropertiesDlg.h>
#include <dialogs/ParticleGeneratorGeneralPage.h>
#include <dialogs/ParticleGeneratorSheet.h>
#include <platform/GameTextQt.h>
#include <platform/ScriptedPrompts.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/ZorObject2.h>
#include <stdexcept>

namespace {

using itemtest::DialogScript;
using namespace dialogs;

// Which dialog edits the name.
enum class Editor { Object, Module, Generator, ParticleGenerator };
const Editor kEditors[] = {Editor::Object, Editor::Module, Editor::Generator, Editor::ParticleGenerator};

const char* editorName(Editor e) {
    switch (e) {
    case Editor::Object:
        return "object properties";
    case Editor::Module:
        return "module properties";
    case Editor::Generator:
        return "generator sheet";
    default:
        return "particle generator sheet";
    }
}

class NameBytesTest : public itemtest::ItemCommandsTest {
protected:
    void SetUp() override {
        ItemCommandsTest::SetUp();
        CZorScene2& s = *scene();
        shape = rendertest::FlatShape({{4, 7, 0, 1}}, 500.0f);
        s.m_pShapes = shape;
        module = rendertest::MakeObject(g_pD3DDevice, shape, 0, 0, 0, true);
        module->SetName("Hall");
        s.m_pModules = module;
        s.m_nModules = 1;
        object = rendertest::MakeObject(g_pD3DDevice, shape, 10, 20, 30);
        object->SetName("Crate");
        s.m_pObjects = object;
        s.m_nObjects = 1;
        {
            DialogScript none([](QDialog&) { return true; });
            spawn = commands->items.AddGenerator(GENERATORDATA{});
            commands->items.OnAddParticleGenerator();
        }
        particles = s.m_pParticleGenerators;
        prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        platform::ui::setPromptBackend(prompts);
    }
    void TearDown() override {
        platform::ui::setPromptBackend(nullptr);
        ItemCommandsTest::TearDown();
    }

    CNamedObject* item(Editor e) const {
        switch (e) {
        case Editor::Object:
            return object;
        case Editor::Module:
            return module;
        case Editor::Generator:
            return spawn;
        default:
            return particles;
        }
    }
    static const char* nameIn(const CZorScene2& level, Editor e) {
        const CNamedObject* found = e == Editor::Object   ? level.m_pObjects
                                    : e == Editor::Module ? level.m_pModules
                                    : e == Editor::Generator
                                        ? static_cast<const CNamedObject*>(level.m_pSpawnPoints)
                                        : level.m_pParticleGenerators;
        return found && found->GetName() ? found->GetName() : "";
    }

    // Opens the dialog that edits the item's name, as a designer would reach it, and hands its
    // name edit to `type` (which may change it); then OK. Returns whether the dialog took OK, and
    // the text the edit showed when it opened.
    bool EditName(Editor e, const std::function<void(QLineEdit*)>& type, QString* shown = nullptr) {
        CNamedObject* named = item(e);
        bool accepted = false;
        if (e == Editor::Object || e == Editor::Module) {
            auto* target = static_cast<CZorObject2*>(named);
            int dialogs = 0;
            DialogScript script([&](QDialog& d) {
                if (dialogs++ == 0) {
                    // The browser lists the name as the level's text; choosing it opens its
                    // properties.
                    auto& browser = dynamic_cast<CBrowseObjectsDlg&>(d);
                    for (QTreeWidgetItemIterator it(browser.Tree()); *it; ++it)
                        if (browser.DataOf(*it) == target) {
                            EXPECT_EQ((*it)->text(0), platform::gameTextToQString(named->GetName()));
                            browser.Tree()->setCurrentItem(*it);
                        }
                    browser.OnAction(CBrowseItemsDlg::ActionProperties);
                    return true;
                }
                auto& properties = dynamic_cast<CObjectPropertiesDlg&>(d);
                if (shown)
                    *shown = properties.m_nameEdit->text();
                type(properties.m_nameEdit);
                properties.accept();
                accepted = properties.result() == QDialog::Accepted && !properties.isVisible();
                return accepted;
            });
            commands->objects.OnObjectsBrowse();
            EXPECT_EQ(script.shown, 2);
            return accepted;
        }
        DialogScript script([&](QDialog& d) {
            QLineEdit* edit = nullptr;
            if (auto* sheet = dynamic_cast<CGeneratorSettings*>(&d))
                edit = sheet->m_pGeneral->m_nameEdit;
            else if (auto* sheet = dynamic_cast<CParticleGeneratorSheet*>(&d))
                edit = sheet->m_pGeneral->m_nameEdit;
            EXPECT_NE(edit, nullptr);
            if (!edit)
                return false;
            if (shown)
                *shown = edit->text();
            type(edit);
            d.accept();
            accepted = d.result() == QDialog::Accepted && !d.isVisible();
            return accepted;
        });
        if (e == Editor::Generator) {
            auto* node = new CSelectionItem;
            node->SetSpawnPoint(spawn);
            scene()->ReplaceSelection(node);
            commands->items.OnGeneratorProperties();
        } else {
            commands->items.EditParticleGenerator(particles);
        }
        EXPECT_EQ(script.shown, 1);
        return accepted;
    }

    std::shared_ptr<platform::ui::ScriptedPromptBackend> prompts =
        std::make_shared<platform::ui::ScriptedPromptBackend>();
    CZorShape* shape = nullptr;
    CZorObject2* module = nullptr;
    CZorObject2* object = nullptr;
    CZorSpawnPoint2* spawn = nullptr;
    CZorParticleGenerator* particles = nullptr;
};

// Every class of byte a name can hold, through OK without an edit on every dialog, then saved
// and read back.
TEST_F(NameBytesTest, UntouchedNamesAreSavedByteForByte) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* shown; // as UTF-8
    };
    const Case cases[] = {
        {"ASCII", "Crate 1", "Crate 1"},
        {"0xA0-0xFF", "Cr\xfcte \xa0\xbf\xc0\xd7\xff", "Cr\u00fcte \u00a0\u00bf\u00c0\u00d7\u00ff"},
        {"0x80-0x9F defined", "\x80 \x8a\x9c \x9f", "\u20ac \u0160\u0153 \u0178"},
        {"0x80-0x9F undefined", "A\x81\x8d\x8f\x90\x9dZ", "A\u0081\u008d\u008f\u0090\u009dZ"},
        // Longer than an edit holds: still not cut when it is not touched.
        {"long", std::string(40000, '\xe9'), nullptr},
    };
    for (const Case& c : cases)
        for (Editor e : kEditors) {
            SCOPED_TRACE(std::string(c.what) + " in the " + editorName(e));
            item(e)->SetName(c.bytes.c_str());
            QString shown;
            ASSERT_TRUE(EditName(
                e, [](QLineEdit*) {}, &shown));
            if (c.shown) {
                EXPECT_EQ(shown, QString::fromUtf8(c.shown));
            }
            EXPECT_EQ(std::string(item(e)->GetName()), c.bytes);
            const std::unique_ptr<CZorScene2> reloaded = SaveAndReload();
            ASSERT_NE(reloaded, nullptr);
            EXPECT_EQ(std::string(nameIn(*reloaded, e)), c.bytes);
        }
    EXPECT_TRUE(prompts->messageTexts().empty());
}

// The particle generator's name goes back through the records even when its page is never
// shown (the sheet is filled and read without running).
TEST_F(NameBytesTest, ParticleGeneratorNameKeepsItsBytesWithoutItsPage) {
    const std::string bytes = "Funken \x80\x81\xfc";
    particles->SetName(bytes.c_str());
    CParticleGeneratorSheet sheet;
    FillParticleGeneratorSheet(sheet, *particles);
    ApplyParticleGeneratorSheet(sheet, *particles);
    EXPECT_EQ(std::string(particles->GetName()), bytes);
}

// A typed name is written in the code page: `ü` is the one byte 0xFC, `€` 0x80.
TEST_F(NameBytesTest, TypedNamesAreWrittenInTheCodePage) {
    for (Editor e : kEditors) {
        SCOPED_TRACE(editorName(e));
        item(e)->SetName("Cr\x81te");
        ASSERT_TRUE(
            EditName(e, [](QLineEdit* edit) { edit->setText(QString::fromUtf8("Cr\u00fcte \u20ac5")); }));
        const std::unique_ptr<CZorScene2> reloaded = SaveAndReload();
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(std::string(nameIn(*reloaded, e)), "Cr\xfcte \x80"
                                                     "5");
    }
}

// A renamed object is listed anew (the scene bar hears of it); one left as it was is not.
TEST_F(NameBytesTest, ARenamedObjectIsListedAnew) {
    for (const bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "renamed" : "left as it was");
        object->SetName("Cr\xfcte");
        statisticsCalls = 0;
        ASSERT_TRUE(EditName(Editor::Object, [&](QLineEdit* edit) {
            if (rename)
                edit->setText("Kiste");
        }));
        EXPECT_EQ(statisticsCalls, rename ? 1 : 0);
    }
}

// A character the code page cannot hold is refused with a message naming it; the dialog stays
// open and the item keeps its name.
TEST_F(NameBytesTest, CharacterOutsideTheCodePageIsRefused) {
    for (Editor e : kEditors) {
        SCOPED_TRACE(editorName(e));
        const std::string before = "Cr\xfcte";
        item(e)->SetName(before.c_str());
        document.SetModifiedFlag(false);
        prompts->answerMessage(IDOK, "\u2603");
        EXPECT_FALSE(EditName(e, [](QLineEdit* edit) { edit->setText(QString::fromUtf8("Snow \u2603")); }));
        ASSERT_FALSE(prompts->messageTexts().empty());
        EXPECT_NE(prompts->messageTexts().back().find("\"\u2603\" (U+2603)"), std::string::npos)
            << prompts->messageTexts().back();
        EXPECT_EQ(std::string(item(e)->GetName()), before);
        EXPECT_FALSE(document.IsModified());
    }
}

// Go to a named item: the item browser lists the names decoded, and the chosen (or typed) name
// finds its item by the bytes the level holds, even beside a name that differs only above 0x7F.
TEST_F(NameBytesTest, GotoPositionFindsANameByItsBytes) {
    object->SetName("Cr\xfcte");
    module->SetName("Cr\xdcte");
    struct Case {
        const char* what;
        bool browse;
        const char* typed; // UTF-8, when not browsing
        float x;           // where the camera goes
    };
    const Case cases[] = {{"chosen in the browser", true, nullptr, 10.0f},
                          {"typed", false, "Cr\u00dcte", 0.0f},
                          {"typed with a character no name holds", false, "Cr\u2603te", -77.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene()->m_vCameraPos[0] = -77.0f;
        DialogScript script([&](QDialog& d) {
            auto& m = dynamic_cast<CMoveCameraDlg&>(d);
            m.m_modeButtons[1]->setChecked(true);
            m.OnModeChosen(1);
            if (c.browse) {
                DialogScript browse([](QDialog& b) {
                    auto& all = dynamic_cast<CBrowseAllItemsDlg&>(b);
                    const auto found =
                        all.m_result->findItems(QString::fromUtf8("Cr\u00fcte"), Qt::MatchExactly);
                    EXPECT_EQ(found.size(), 1);
                    if (!found.isEmpty())
                        all.m_result->setCurrentItem(found.front());
                    return true;
                });
                m.OnBrowse();
            } else {
                m.m_itemEdit->setText(QString::fromUtf8(c.typed));
            }
            return true;
        });
        commands->objects.OnGotoPosition();
        EXPECT_FLOAT_EQ(scene()->m_vCameraPos[0], c.x);
    }
}

} // namespace
