/*
 * Builds, draws and edits the options screen. Switches for music, sound and display mode are
 * edited in the working copy P.OptSettings, and ApplyOptions writes that copy out and makes it the
 * running P.Settings. Screen shake and loudness live in P.Controls instead, which is changed
 * directly and written at once. Lit buttons follow the running values while the loudness bars read
 * the working switches, so the two agree only once the copy is applied. HideScreen applies too,
 * but only after a ShowScreen.
 */
#include "menus/opt_menu.h"

#include "core/play_keys.h"
#include "menus/key_names.h"
#include "menus/menu_common.h"
#include "menus/music.h"
#include "menus/player_files.h"
#include "menus/screens.h"

#include <algorithm>
#include <iterator>

namespace {

// A two-state button: it stands for one value of a settings byte or of a play-keys byte.
struct OptButtonSpec {
    const char* plain;
    const char* lit;
    TVector2 location;
    TVector2 scale;
    // Exactly one of the two member pointers is set in each row; ButtonLit and SetButton choose
    // the struct to use by which one is null.
    uint8_t TSettings::*setting; // or
    uint8_t TControls::*control;
    uint8_t value; // the value the button stands for
};

constexpr TVector2 kSmall{2.5f, 1.25f}, kWide{5, 1.25f};
constexpr uint8_t TControls::*kNoControl = nullptr;

// Rows are indexed by OptionsButton, so their order must match that enum. Each switch has a row
// for 1 and a row for 0; for Windowed, 1 is the window button and 0 the full-screen one.
constexpr OptButtonSpec kButtons[obCount] = {
    {"data/POn.png", "data/AOn.png", {-7, 1.8f}, kSmall, &TSettings::MusicOn, kNoControl, 1},
    {"data/POff.png", "data/AOff.png", {-4.5f, 1.75f}, kSmall, &TSettings::MusicOn, kNoControl, 0},
    {"data/POn.png", "data/AOn.png", {-7, -0.1f}, kSmall, &TSettings::SoundOn, kNoControl, 1},
    {"data/POff.png", "data/AOff.png", {-4.5f, -0.15f}, kSmall, &TSettings::SoundOn, kNoControl, 0},
    {"data/PWindow.png",
     "data/AWindow.png",
     {-7.5f, 3.7f},
     kWide,
     &TSettings::Windowed,
     kNoControl,
     1},
    {"data/PFull.png",
     "data/AFull.png",
     {-3.3f, 3.65f},
     kWide,
     &TSettings::Windowed,
     kNoControl,
     0},
    {"data/POn.png", "data/AOn.png", {-7, -2.0f}, kSmall, nullptr, &TControls::ScreenShake, 1},
    {"data/POff.png",
     "data/AOff.png",
     {-4.5f, -2.05f},
     kSmall,
     nullptr,
     &TControls::ScreenShake,
     0},
};

// The underline's place and length for lines 1..7: under the switches, and along the two
// text fields of the panel's picture (x -14.9 to -2.4).
struct UnderlineRow {
    TVector2 at;
    float length;
};
// These are horizontal scales, not world units. The picture is 1.6 units wide per unit of scale,
// so 12.5 / 1.6 = 7.8125 spans the 12.5 units from x -14.9 to -2.4, centred on -8.65.
constexpr float kSwitchUnderline = 7, kFieldUnderline = 12.5f / 1.6f;
constexpr UnderlineRow kUnderlines[8] = {{},
                                         {{-7.8f, 3.1f}, kSwitchUnderline},
                                         {{-7.8f, 1.2f}, kSwitchUnderline},
                                         {{-7.8f, -0.7f}, kSwitchUnderline},
                                         {{-8.65f, -5.1f}, kFieldUnderline},
                                         {{-8.65f, -7.5f}, kFieldUnderline},
                                         {{-7.0f, -9.3f}, kSwitchUnderline},
                                         {{-7.8f, -2.6f}, kSwitchUnderline}};

void PlaceUnderline(Handle underline, uint8_t line) {
    const UnderlineRow& row = kUnderlines[line < 8 ? line : uint8_t{olDisplayMode}];
    iSpriteScaleSet(underline, {row.length, 0.05f});
    iSpriteLocationSet(underline, row.at);
}

constexpr menus::SpriteSpec kControlsButton = {"data/PControls.png", {6.25f, 1.25f}, {-7, -8.7f}};
constexpr menus::SpriteSpec kControlsButtonLit = {
    "data/AControls.png", {6.25f, 1.25f}, {-7, -8.7f}};

// The loudness bars: cells rising left to right beside the Off buttons.
constexpr float kCellX = -1.9f, kCellStep = 0.28f, kCellWidth = 0.18f;
constexpr float kBarBottom[2] = {1.35f, -0.55f}; // music, sound

TVector2 CellScale(int i) {
    // The underline picture is a thin bar 1.6 x 1.6 units per unit of scale; its drawn
    // part is most of its width and its whole height.
    const float height = 0.25f + 0.07f * static_cast<float>(i);
    // Only about 1.12 of the picture's 1.6 units of width are drawn, hence the different divisors.
    // Cell 0 is 0.25 high and gets a vertical scale of 0.25 / 1.6 = 0.156.
    return {kCellWidth / 1.12f, height / 1.6f};
}

// Adding half the height to the bottom edge makes all cells of a bar stand on one base line. Music
// cell 1 is 0.32 high, so its centre is at x -1.62, y 1.35 + 0.16 = 1.51. The height formula must
// stay the same as in CellScale.
TVector2 CellAt(int bar, int i) {
    const float height = 0.25f + 0.07f * static_cast<float>(i);
    return {kCellX + kCellStep * static_cast<float>(i), kBarBottom[bar] + height / 2};
}

// The field each of lines 1..3 flips.
constexpr uint8_t TSettings::*kLineField[4] = {nullptr, &TSettings::Windowed, &TSettings::MusicOn,
                                               &TSettings::SoundOn};

// Lit when the running setting holds the button's value (only 1 counts as on).
bool ButtonLit(const Stage& p, const OptButtonSpec& b) {
    // Reads the running values, not the working copy. A stored 2 counts as off and lights the Off
    // button, so one button of each pair is lit whatever the byte holds.
    const uint8_t v = b.setting ? p.Settings.*b.setting : p.Controls.*b.control;
    return (v == 1) == (b.value == 1);
}

// Any value other than 1 becomes 1, matching ButtonLit, which shows such a value as off.
uint8_t Flipped(uint8_t v) {
    return v == 1 ? 0 : 1;
}

constexpr TVector2 kTextScale{0.5f, 0.5f};

} // namespace

void TOptMenu::MakeSprites() {
    using menus::MakeMenuSprite;
    PanelSprite = MakeMenuSprite({"data/Options.png", {12.5f, 10}, {-7, -2}});
    UnderlineSprite = MakeMenuSprite({"data/Underline.png", {7, 0.05f}, {0, 0}});
    PlaceUnderline(UnderlineSprite, olDisplayMode);
    LabelSprite = MakeMenuSprite({"data/OptionsLabel.png", {11.25f, 5}, {8, 8}});
    for (int i = 0; i < obCount; ++i)
        ButtonSprites[i] =
            MakeMenuSprite({kButtons[i].plain, kButtons[i].scale, kButtons[i].location});
    for (int i = 0; i < obCount; ++i)
        LitSprites[i] = MakeMenuSprite({kButtons[i].lit, kButtons[i].scale, kButtons[i].location});
    Caret.Make();
    ControlsSprite = MakeMenuSprite(kControlsButton);
    ControlsLitSprite = MakeMenuSprite(kControlsButtonLit);
    ControlsLit = 0;
    menus::SetLight(ControlsLitSprite, ControlsLit);
    for (int bar = 0; bar < 2; ++bar)
        for (int i = 0; i < kMaxLevel; ++i)
            LevelCells[bar][i] =
                MakeMenuSprite({"data/Underline.png", CellScale(i), CellAt(bar, i)});
    Selected = olDisplayMode;
    ModeChanged = 0;
    BlinkTime = 0;
    BlinkInterval = 0.5;
    BlinkOn = 1;
    // The lights start at their final level, so nothing fades in on the first showing. This needs
    // P.Settings and P.Controls to hold their loaded values already.
    for (int i = 0; i < obCount; ++i) {
        LitLevels[i] = ButtonLit(P, kButtons[i]) ? 1.0L : 0.0L;
        menus::SetLight(LitSprites[i], LitLevels[i]);
    }
    Shown_ = false;
}

void TOptMenu::ShowScreen() {
    const Handle frame[] = {PanelSprite, LabelSprite};
    menus::ShowSprites(frame);
    menus::ShowSprites(ButtonSprites);
    menus::ShowSprites(LitSprites);
    const Handle controls[] = {ControlsSprite, ControlsLitSprite};
    menus::ShowSprites(controls);
    for (const auto& bar : LevelCells) menus::ShowSprites(bar);
    iSpriteShow(UnderlineSprite);
    // From here on HideScreen will apply the working copy.
    Shown_ = true;
}

void TOptMenu::HideScreen() {
    const Handle frame[] = {PanelSprite, LabelSprite, UnderlineSprite};
    menus::HideSprites(frame);
    Caret.Hide();
    menus::HideSprites(ButtonSprites);
    menus::HideSprites(LitSprites);
    const Handle controls[] = {ControlsSprite, ControlsLitSprite};
    menus::HideSprites(controls);
    for (const auto& bar : LevelCells) menus::HideSprites(bar);
    // Decoded again when the screen is next opened.
    P.engine.letGoOfPictures(frame);
    P.engine.letGoOfPictures(ButtonSprites);
    P.engine.letGoOfPictures(LitSprites);
    P.engine.letGoOfPictures(controls);
    // Applying from a screen that was not up would put a stale working copy over
    // settings changed since (the country stored by the high-score entry form).
    if (!Shown_) return;
    // Cleared so that a second hide without a new ShowScreen does not apply the copy again.
    Shown_ = false;
    ApplyOptions();
}

void TOptMenu::DrawScreen() {
    iPrintsHide();
    // Music, sound and shake lights follow the running settings; the display-mode lights
    // keep their levels, since a change of mode restarts the program.
    for (int i = 0; i < obCount; ++i) {
        if (i == obWindow || i == obFull) continue;
        menus::FadeLight(LitLevels[i], ButtonLit(P, kButtons[i]));
        menus::SetLight(LitSprites[i], LitLevels[i]);
    }
    // This light follows the selection, as the button opens a screen and has no on or off value.
    menus::FadeLight(ControlsLit, Selected == olControls);
    menus::SetLight(ControlsLitSprite, ControlsLit);
    const uint8_t barLines[2] = {olMusic, olSound};
    for (int bar = 0; bar < 2; ++bar) {
        // A level of 3 draws cells 0 to 2 at full strength and dims the rest; level 0 dims the
        // whole bar.
        const int level = ShownLevel(barLines[bar]);
        for (int i = 0; i < kMaxLevel; ++i)
            iSpriteColorSet(LevelCells[bar][i], 1, 1, 1, i < level ? 1.0f : 0.22f);
    }

    const std::string country = P.OptSettings.CountryText();
    // The start moves 0.3 left per character to keep the text about centred on x -7: ten
    // characters start at x -10.
    const TVector2 countryAt{-7 - 0.3f * static_cast<float>(country.size()), kCountryTextY};
    const bool typing = P.GameState() == gsOptionsCountryEdit;
    if (typing) {
        long double now = iSystemTimer();
        // The caret's phase flips once more than BlinkInterval has passed since the last flip, and
        // only while the country is being typed.
        if (now - BlinkTime > BlinkInterval) {
            BlinkTime = now;
            BlinkOn = BlinkOn ? 0 : 1;
        }
        menus::PrintWhite();
    } else {
        Selected == olCountry ? menus::PrintWhite() : menus::PrintGrey();
    }
    iPrint(country, countryAt, kTextScale, 0.1f, P.Assets.MainFont);
    Caret.Place(typing && BlinkOn, country, countryAt, kTextScale, P.Assets.MainFont);

    std::string key = P.GameState() == gsOptionsKeyWait ? "..." : HideKeyText();
    Selected == olHideKey ? menus::PrintWhite() : menus::PrintGrey();
    iPrint(key, {-7 - 0.3f * static_cast<float>(key.size()), kHideKeyTextY}, kTextScale, 0.1f,
           P.Assets.MainFont);
}

std::string TOptMenu::HideKeyText() const {
    return ::HideKeyText(P.OptSettings);
}

void TOptMenu::MoveSelection(bool up) {
    constexpr int kLines = static_cast<int>(std::size(kOptionsLineOrder));
    // Line numbers do not follow the screen from top to bottom, so the step is made in
    // kOptionsLineOrder and not on Selected itself.
    int at = 0;
    while (at < kLines && kOptionsLineOrder[at] != Selected) ++at;
    // Adding kLines - 1 is a step back that never goes negative: from index 0, Up wraps to the
    // last line, and Down from the last wraps to index 0.
    at = (at + (up ? kLines - 1 : 1)) % kLines;
    Selected = kOptionsLineOrder[at];
    iSpriteShow(UnderlineSprite);
    PlaceUnderline(UnderlineSprite, Selected);
    if (P.Settings.SoundOn == 1) iSoundPlay(P.Assets.MenuChangeSound, 0);
}

// The music is handled before P.Settings is overwritten, because the old switch tells whether the
// track must be started. Music that was on and stays on is left playing without a restart.
void TOptMenu::ApplyOptions() {
    EndField({P.OptSettings.CountryLength, P.OptSettings.Country});
    WriteSettings(P, P.OptSettings);
    if (P.OptSettings.MusicOn == 0) {
        StopMusic(P, "1");
    } else if (P.Settings.MusicOn == 0) {
        // PlayMusic returns early while the running switch is 0, so it has to be raised first.
        P.Settings.MusicOn = 1;
        PlayMusic(P, "1");
    }
    P.Settings = P.OptSettings;
    // Comes after the new settings are written and copied, so the interrupt finds the chosen mode
    // in place.
    if (ModeChanged == 1) P.Interrupt(2);
    iPrintsHide();
}

// Does not call ApplyOptions itself; edits stay in P.OptSettings until something else applies
// them.
void TOptMenu::LeaveOptions() {
    iPrintsHide();
    P.ChangeState(gsMainMenu);
}

// The shake takes effect and is written here. The other three lines change only the working copy,
// and the caller or a later hide must apply it; lines outside that range are ignored.
void TOptMenu::FlipLine(uint8_t line) {
    if (line == olShake) {
        P.Controls.ScreenShake = Flipped(P.Controls.ScreenShake);
        WriteControls(P);
        return;
    }
    if (line < olDisplayMode || line > olSound) return;
    uint8_t& value = P.OptSettings.*kLineField[line];
    value = Flipped(value);
    // Flipping the mode twice before applying returns this to its earlier value, so no needless
    // mode change is asked for.
    if (line == olDisplayMode) ModeChanged = Flipped(ModeChanged);
}

// Sets the button's own value and does not flip, so pressing a lit button keeps its setting.
// ApplyOptions runs for the shake buttons too and carries along any other pending edits.
void TOptMenu::SetButton(OptionsButton button) {
    if (button >= obCount) return;
    const OptButtonSpec& b = kButtons[button];
    if (b.control) {
        P.Controls.*b.control = b.value;
        WriteControls(P);
    } else {
        P.OptSettings.*b.setting = b.value;
    }
    // Must run before ApplyOptions, which makes the running and working values equal. Choosing the
    // mode already running clears the mark.
    if (b.setting == &TSettings::Windowed) ModeChanged = P.Settings.Windowed != b.value ? 1 : 0;
    P.ChangeState(gsOptions);
    ApplyOptions();
}

// A line switched off shows 0 although its stored loudness is kept.
int TOptMenu::ShownLevel(uint8_t line) const {
    if (line == olMusic) return P.OptSettings.MusicOn == 1 ? P.Controls.MusicLevel : 0;
    if (line == olSound) return P.OptSettings.SoundOn == 1 ? P.Controls.SoundLevel : 0;
    return 0;
}

// Steps from the level shown, not the one stored: a line that is off goes to 1 on a step up,
// whatever loudness it had kept. A step down from 1 switches the line off and leaves the stored
// level at 1.
void TOptMenu::StepLevel(uint8_t line, int delta) {
    if (line != olMusic && line != olSound) return;
    const int shown = ShownLevel(line);
    const int next = std::clamp(shown + delta, 0, int(kMaxLevel));
    // At either end of the range the clamp gives the same level, so nothing is written and no
    // sound plays.
    if (next == shown) return;
    uint8_t& on = line == olMusic ? P.OptSettings.MusicOn : P.OptSettings.SoundOn;
    uint8_t& level = line == olMusic ? P.Controls.MusicLevel : P.Controls.SoundLevel;
    // Off keeps the last loudness, so turning the line on again brings it back.
    on = next > 0 ? 1 : 0;
    if (next > 0) level = static_cast<uint8_t>(next);
    WriteControls(P);
    // The volumes are set before ApplyOptions, which may start the menu track, so it begins at the
    // new loudness.
    ApplyVolumes(P.engine, P.Controls);
    ApplyOptions();
    // Played last, as a sample of the new sound level; it is skipped when the step turned sound
    // off.
    if (line == olSound && next > 0) iSoundPlayNow(P.Assets.MenuChangeSound, 0);
}
