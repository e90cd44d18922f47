// Text objects: the registry's text, fonts saved by their short names and
// found again under this installation, the network records (the font does
// not travel; a record applies only when whole) and the "Text" table.
#include "Orvane_Text.h"

#include <gtest/gtest.h>

#include <string>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "PAL_System.h"

using namespace Orvane;

namespace {

using TextTest = ft::FrameworkTest;

// The default font lives under the executable's directory, written with backslash separators.
const std::string kDefaultFont =
    std::string(PAL::GetExecutableDirectory()) + "\\Resources\\Fonts\\DefaultFont\\DefaultFont";

// Builds a text through the class registry by class name, as a load does; the cast gives null if
// the registry makes another class.
Core::Ref<Text> RegistryText() { return dynamic_cast<Text*>(Core::ClassRegistry::Create("Orvane::Text")); }

}  // namespace

TEST_F(TextTest, TheRegistrysTextShowsAnEmptyStringInTheDefaultFont) {
    Core::Ref<Text> text = RegistryText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(text->GetFontName(), kDefaultFont);
    EXPECT_FALSE(text->IsHUDObject());
}

// A font is saved as its last path component and, on load, looked up under the game directory's
// Resources\Fonts folder; an empty font is saved as DefaultFont, and a name that is not plain
// falls back to kDefaultFont.
TEST_F(TextTest, FontsAreSavedByTheirShortNamesAndFoundUnderTheGameFolder) {
    const struct {
        std::string font;   // the saved text's font path
        std::string saved;  // the short name in the record
        std::string found;  // the loaded text's font
    } cases[] = {
        {"C:\\Old\\Resources\\Fonts\\Title\\Title", "Title", services_->directory + "\\Resources\\Fonts\\Title\\Title"},
        {"", "DefaultFont", services_->directory + "\\Resources\\Fonts\\DefaultFont\\DefaultFont"},
        {"C:\\Fonts\\..", "..", kDefaultFont},  // no plain name
    };
    for (const auto& c : cases) {
        Core::Ref<Text> text = new Text("Score 10", c.font);
        text->SetHUDObject(true);
        text->SetVisible(false);
        Core::MemoryFile out;
        text->Save(out);
        if (!c.saved.empty()) {
            // The record ends with one byte after the font name, so the name occupies the bytes
            // just before that final byte.
            const std::string tail(reinterpret_cast<const char*>(out.GetData()) + out.GetSize() - 1 - c.saved.size(),
                                   c.saved.size());
            EXPECT_EQ(tail, c.saved) << c.font;
        }
        Core::Ref<Text> loaded = RegistryText();
        Core::MemoryFile in(out.GetData(), out.GetSize());
        loaded->Load(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(loaded->GetText(), "Score 10");
        EXPECT_EQ(loaded->GetFontName(), c.found) << c.font;
        EXPECT_TRUE(loaded->IsHUDObject());
        EXPECT_FALSE(loaded->GetEngineText()->GetVisible()) << "the new engine text takes the object's visibility";
    }

    // A record naming "..\x" directly.
    Core::MemoryFile record;
    // Hand-built record in the layout Save writes: the object's part, the text, the font, then a
    // flag. The font "..\x" reaches outside the fonts folder, so the text must fall back to the
    // default font.
    Core::Ref<GameObject> part = new GameObject();
    part->Save(record);
    Core::WriteString(record, "Hi");
    Core::WriteString(record, "..\\x");
    record.WriteBool(false);
    Core::Ref<Text> loaded = RegistryText();
    Core::MemoryFile in(record.GetData(), record.GetSize());
    loaded->Load(in);
    EXPECT_EQ(loaded->GetText(), "Hi");
    EXPECT_EQ(loaded->GetFontName(), kDefaultFont);
}

TEST_F(TextTest, NetworkRecordsCarryTheStringAndApplyOnlyWhenWhole) {
    Core::Ref<Text> sender = new Text("HP 3", "C:\\Resources\\Fonts\\Title\\Title");
    sender->SetName("hp");
    sender->SetHUDObject(true);
    Core::MemoryFile creation;
    sender->NetworkSave(creation);

    Core::Ref<Text> replica = RegistryText();
    // Cutting 1 to 8 bytes off the creation record must fail the read and leave both name and text
    // empty; nothing applies from a partial record.
    for (std::size_t cut = 1; cut <= 8; ++cut) {
        Core::MemoryFile in(creation.GetData(), creation.GetSize() - cut);
        replica->NetworkLoad(in);
        ASSERT_TRUE(in.HasFailed());
        ASSERT_EQ(replica->GetName(), "") << "cut " << cut;
        ASSERT_EQ(replica->GetText(), "") << "cut " << cut;
    }
    Core::MemoryFile in(creation.GetData(), creation.GetSize());
    replica->NetworkLoad(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(replica->GetName(), "hp");
    EXPECT_EQ(replica->GetText(), "HP 3");
    EXPECT_EQ(replica->GetFontName(), kDefaultFont) << "the font does not travel";
    // The HUD flag is not part of the creation record; it only arrives with the sync record below.
    EXPECT_FALSE(replica->IsHUDObject());

    sender->SetText("HP 2");
    Core::MemoryFile sync2;
    sender->NetworkSyncSend(sync2);
    // A sync record cut by 1 to 9 bytes leaves both the old text and the HUD flag in place.
    for (std::size_t cut = 1; cut <= 9; ++cut) {
        Core::MemoryFile cutIn(sync2.GetData(), sync2.GetSize() - cut);
        replica->NetworkSyncReceive(cutIn);
        ASSERT_EQ(replica->GetText(), "HP 3") << "cut " << cut;
        ASSERT_FALSE(replica->IsHUDObject()) << "cut " << cut;
    }
    Core::MemoryFile syncIn(sync2.GetData(), sync2.GetSize());
    replica->NetworkSyncReceive(syncIn);
    EXPECT_EQ(replica->GetText(), "HP 2");
    EXPECT_TRUE(replica->IsHUDObject());
}

TEST_F(TextTest, TheTextTable) {
    Core::Ref<Text> text = new Text("a", "");
    // The text is reached through a global in a probe object's script.
    Core::Ref<GameObject> probe = ScriptedObject("probe.lua", "");
    SetGlobal(*probe, "text", *text);
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"text:SetText('Lives: ' .. 3) result = text:GetText()", "Lives: 3"},
        {"text:SetText(12.5) result = text:GetText()", "12.5"},
        {"text:SetText() result = text:GetText()", "12.5"},
        {"result = tostring(pcall(function() text:SetText({}) end))", "false"},
        {"text:SetHUDObject(true) text:SetHUDObject(false) result = tostring(text:IsHUDObject())", "false"},
        {"text:SetOpacity(0.25) local copy = text:Clone() result = copy:GetText()", "12.5"},
    };
    // A number is accepted and turned into text, a missing argument leaves the text unchanged, and
    // a table raises an error that pcall reports as false.
    for (const auto& c : cases) EXPECT_EQ(Run(*probe, c.code), c.result) << c.code;
    text->SetModulationColor(0.5f, 0.25f, 1.0f, 1.0f);
    text->Tick(0.0f);
    // The opacity set from the script and the color set here reach the engine text only at Tick.
    EXPECT_EQ(text->GetEngineText()->opacity, 0.25f);
    EXPECT_EQ(text->GetEngineText()->color.g, 0.25f);
}
