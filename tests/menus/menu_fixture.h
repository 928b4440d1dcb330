// A fresh program on the headless engine with a manual clock, started as the player
// starts it (form creation, engine start, first frame), with the menus installed.
// Helpers press keys and move and click the pointer the way the engine's input does.
#pragma once

#include "app/form.h"
#include "app/program.h"
#include "core/keys.h"
#include "menus/web_links.h"
#include "shell/keyboard.h"

#include "common/key_press.h"
#include "common/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

class MenuFixture : public ProgramFixture {
  protected:
    MenuFixture() : ProgramFixture("korvanta_menus") {}

    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
    }

    // Builds and starts a new program over the same save folder.
    void Start() {
        MakeProgram();
        ASSERT_TRUE(FormCreate(*P));
        Frame();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(15);
            E().frame();
        }
    }

    void Press(int key, std::initializer_list<int> held = {}) {
        PressKey(
            E(), [this] { Frame(); }, key, held);
    }

    void PressAll(std::initializer_list<int> keys) {
        for (int k : keys) Press(k);
    }

    // Text typed on the keyboard, `perFrame` characters between two frames.
    void Type(std::string_view text, int perFrame = 1) {
        TypeText(
            E(), [this] { Frame(); }, text, perFrame);
    }

    // The pointer at a point of the world (x -16..16, y 12..-12).
    void PointAt(double x, double y) {
        E().mouseMove(static_cast<float>((x + 16) / 32), static_cast<float>((12 - y) / 24));
        Frame();
    }

    void ClickAt(double x, double y) {
        E().mouseMove(static_cast<float>((x + 16) / 32), static_cast<float>((12 - y) / 24));
        E().mouseClick(0);
        Frame();
    }

    uint8_t State() const { return P->GameState(); }
    TGame& Game() { return P->Game; }

    int ChangeSoundStarts() { return E().sound(P->Assets.MenuChangeSound).starts; }

    std::vector<std::string> PrintedTexts() {
        std::vector<std::string> texts;
        for (const auto& p : E().prints()) texts.push_back(p.text);
        return texts;
    }

    // The printed text, or an empty view when it is not on screen.
    engine::PrintView Printed(const std::string& text) {
        for (const auto& p : E().prints())
            if (p.text == text) return p;
        return {};
    }

    bool Visible(Handle sprite) { return E().sprite(sprite).visible; }

    bool Restarting(int kind) const { return P->Form.Timers[kind].Enabled; }

    const std::vector<std::string>& openedPages = desktop.opened;
};
