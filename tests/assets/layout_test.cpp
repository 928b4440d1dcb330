// Every text the game prints, at its longest realistic content, stays inside the part of the
// picture drawn for it. Measured with the engine's own text layout and the generated font,
// so a wider font or a change to the printer shows here as a text leaving its box.

#include "engine/context.h"
#include "engine/engine.h"

#include "../../tools/assetgen/options_labels.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace engine;

namespace {

struct Box {
    float left, top, right, bottom; // world units
};

struct Text {
    const char* what;
    std::string text;
    TVector2 position, scale;
    float spacing;
    bool centred;
    Box box;
    bool rightAligned = false; // position.x is where the text ends, as the table prints
};

// A text that grows to the left from x = -7: the options' country and hide-key lines.
TVector2 leftward(const std::string& text, float y) {
    return {-7 - 0.3f * float(text.size()), y};
}

// Boxes are the frames and fields the pictures draw for each text (tools/assetgen).
const Box kScreen{-16, 12, 16, -12};
const Box kDialogText{-5.6f, 3.2f, 4.1f, -1.2f}; // inside the frame, above the buttons,
                                                 // left of the question mark
// The two text fields of the options; a descender (the tail of a Q) may touch the underline
// (-5.1 and -7.5), the capitals stay above it.
const Box kCountryField{-14.9f, -4.15f, -2.4f, -5.14f};
const Box kKeyField{-14.9f, -6.55f, -2.4f, -7.54f};
const Box kEntryForm{-8.0f, 8.4f, 8.6f, -8.4f};
const Box kNameField{-6.2f, 2.2f, 6.8f, 1.0f};
const Box kCountryLine{-6.2f, -1.4f, 6.8f, -2.6f};
const Box kHudScore{9.35f, 9.95f, 15.7f, 9.25f};
const Box kHudLevel{8.85f, 9.15f, 15.7f, 8.35f};

Box tableRow(int i) {
    const float y = 5 - 1.05f * float(i);
    return {-12.0f, y + 0.25f, 1.3f, y - 0.65f};
}

std::vector<Text> everyText() {
    std::vector<Text> t;
    t.push_back({"level caption", "Level 100", {-1.9f, 0}, {1, 1}, 0.1f, false, kScreen});
    // The pause caption must sit in the middle of the view; see also the centring test.
    t.push_back({"pause", "P A U S E", {2, 0}, {2, 2}, 1.0f, true, {-12, 1.4f, 12, -1.4f}});
    for (const char* line :
         {"Exit The Game?", "Exit To Menu?", "Do You Want To", "Clear The High", "Scores Table?"})
        t.push_back({"dialog", line, {-3.5f, 2}, {0.5f, 0.5f}, 0.1f, false, kDialogText});
    t.push_back({"dialog", "Please wait...", {-3.5f, 0}, {0.5f, 0.5f}, 0.1f, false, kDialogText});
    for (const char* line :
         {"Send The Result", "To World's", "Highscores page?", "Can't connect", "to server!"})
        t.push_back({"dialog", line, {-3.5f, 2}, {0.4f, 0.4f}, 0.1f, false, kDialogText});
    t.push_back({"dialog", "Scores Table?", {-3.5f, 0}, {0.5f, 0.5f}, 0.1f, false, kDialogText});
    // Ten-letter countries, the one being typed with room for its caret after it (the bar
    // takes about the room of a capital I, which L does not count).
    for (const char* country : {"MOZAMBIQUE", "MAURITANIA", "MONTENEGRO"}) {
        std::string c = country;
        t.push_back({"country", c, leftward(c, -4.5f), {0.5f, 0.5f}, 0.1f, false, kCountryField});
        t.push_back({"country typed",
                     c + "I",
                     leftward(c, -4.5f),
                     {0.5f, 0.5f},
                     0.1f,
                     false,
                     kCountryField});
    }
    for (const char* key : {"F11+SHIFT+ALT+CTRL", "BACKSPACE+SHIFT+ALT+CTRL", "Q+ALT", "..."})
        t.push_back({"hide key", key, leftward(key, -6.9f), {0.5f, 0.5f}, 0.1f, false, kKeyField});
    // The table's names start at -11.9 and its scores end at 0.4 (records_menu.h): a name
    // stays clear of the longest score's column, and the score clear of the names'.
    for (int i = 1; i <= 10; ++i) {
        const float y = 5 - 1.05f * float(i);
        Box names = tableRow(i), scores = tableRow(i);
        names.right = scores.left = -5.0f;
        for (const char* name : {"MAXIMILIAN", "WILHELMINA", "WWWWWWWWWW", "Anonymous", "Jo Ann"})
            t.push_back({"table name", name, {-11.9f, y}, {0.4f, 0.4f}, 0.1f, false, names});
        t.push_back({"table score", "9999999", {0.4f, y}, {0.4f, 0.4f}, 0.1f, false, scores, true});
    }
    // The entry form's texts: the score and the labels in the frame, each line inside its
    // field (record_input_menu.h), typed with its caret.
    const float entry = -5.9f;
    t.push_back(
        {"entry", "Your score is 9999999", {entry, 5.9f}, {0.6f, 0.6f}, 0.1f, false, kEntryForm});
    t.push_back({"entry",
                 "Please enter your name:",
                 {entry, 3.1f},
                 {0.45f, 0.45f},
                 0.1f,
                 false,
                 kEntryForm});
    t.push_back(
        {"entry", "Your country:", {entry, -0.5f}, {0.45f, 0.45f}, 0.1f, false, kEntryForm});
    for (const char* line : {"MAXIMILIANI", "WWWWWWWWWWI", "Costa RicaI"}) {
        t.push_back({"entry name", line, {entry, 1.85f}, {0.5f, 0.5f}, 0.1f, false, kNameField});
        t.push_back(
            {"entry country", line, {entry, -1.75f}, {0.5f, 0.5f}, 0.1f, false, kCountryLine});
    }
    t.push_back({"hud level", "LEVEL999", {9, 8.9f}, {0.35f, 0.35f}, 0.1f, false, kHudLevel});
    t.push_back({"hud score", "9999999", {9.5f, 9.7f}, {0.35f, 0.35f}, 0.1f, false, kHudScore});
    return t;
}

class Layout : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists("data/_font/Haettenschweiler.wid"))
            GTEST_SKIP() << "no generated data/ here";
        config.assetRoot = std::filesystem::current_path();
        config.clock = &clock;
        engine = std::make_unique<Engine>(config);
        binding = std::make_unique<EngineBinding>(*engine);
        engine->open();
        font = iFontCreate("data\\_font\\Haettenschweiler.wid", 0);
        ASSERT_TRUE(engine->fontLoaded(font));
    }

    PrintView print(const Text& t) {
        iPrintsHide();
        TVector2 at = t.position;
        if (t.rightAligned) at.x -= iTextWidth(t.text, t.scale, t.spacing, font);
        if (t.centred)
            iPrintCentered(t.text, at, t.scale, t.spacing, font, 0);
        else
            iPrint(t.text, at, t.scale, t.spacing, font);
        return engine->prints().at(0);
    }

    ManualClock clock;
    EngineConfig config;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<EngineBinding> binding;
    Handle font = 0;
};

TEST_F(Layout, EveryTextStaysInsideItsBox) {
    for (const Text& t : everyText()) {
        PrintView v = print(t);
        SCOPED_TRACE(std::string(t.what) + " \"" + t.text + "\"");
        if (t.text.find_first_not_of(' ') == std::string::npos) continue;
        EXPECT_GE(v.left, t.box.left);
        EXPECT_LE(v.right, t.box.right);
        EXPECT_LE(v.top, t.box.top);
        EXPECT_GE(v.bottom, t.box.bottom);
    }
}

// The font is the tall, narrow face the layout is made for: capitals one unit tall at scale 1
// whose advance is about half of that, and the top of a plain print is the top of its caps.
TEST_F(Layout, CapitalsAreOneUnitTallAndNarrow) {
    PrintView h = print({"", "H", {0, 0}, {1, 1}, 0, false, kScreen});
    EXPECT_NEAR(h.top - h.bottom, 1.0, 0.06);
    EXPECT_NEAR(h.top, 0, 0.04);
    PrintView word = print({"", "HHHHHHHHHH", {0, 0}, {1, 1}, 0, false, kScreen});
    const float advance = (word.right - word.left) / 10;
    EXPECT_GT(advance, 0.42);
    EXPECT_LT(advance, 0.62);
}

TEST_F(Layout, CentredPrintsLandOnTheMiddleOfTheView) {
    // The pause caption: nudged 2 px (0.08 units) right of the middle.
    PrintView pause = print({"", "P A U S E", {2, 0}, {2, 2}, 1.0f, true, kScreen});
    EXPECT_NEAR((pause.left + pause.right) / 2, 0.08, 0.15);
    EXPECT_NEAR((pause.top + pause.bottom) / 2, 0, 0.1);
    // Stretching the advances keeps the block centred and makes it wider.
    PrintView wide = print({"", "P A U S E", {0, 0}, {2, 2}, 1.5f, true, kScreen});
    EXPECT_NEAR((wide.left + wide.right) / 2, 0, 0.15);
    EXPECT_GT(wide.right - wide.left, 1.3f * (pause.right - pause.left));
}

// The options panel's lines are labelled as the rest of the menus: in capitals.
TEST(MenuLabels, TheOptionsLinesAreLabelledInCapitals) {
    for (const auto& label : assetgen::kOptionsLabels) {
        std::string capitals = label.text;
        for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(label.text, capitals);
    }
}

} // namespace
