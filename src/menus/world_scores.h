// The high-score screen's world view: this week's top ten (each player's best) and
// yesterday's daily top ten, fetched from the score service the game sends to while the
// frame goes on (a spinner while they come, a notice when the service cannot be reached).
// A row whose run the service lets anyone watch plays in the game's watch mode, and the
// view comes back when the watch ends. The local table's WORLD SCORES opens it; its LOCAL
// SCORES, or Esc, goes back.
#pragma once

#include "engine/engine.h"
#include "menus/spinner.h"
#include "scores/world_board.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Screens;

enum WorldTab : uint8_t { wtWeek = 0, wtYesterday = 1 };

class TWorldScoresMenu {
  public:
    explicit TWorldScoresMenu(Screens& program) : P(program) {}

    enum class Boards : uint8_t { Loading, Loaded, Offline };
    Boards Status = Boards::Loading;
    // Each tab's rows; nothing for a board the service did not give.
    std::array<std::optional<std::vector<scores::BoardRow>>, 2> Rows;
    uint8_t Tab = wtWeek;
    // The row (1..10) with the focus, or 0 when LOCAL SCORES has it.
    int Row = 1;
    // A row's recording on its way, and why the last one could not be watched.
    bool Fetching = false;
    std::string WatchRefusal;
    // How the last run watched from the view ended: its verdict, "left" when Esc left it
    // first ("" before any).
    std::string LastWatched;

    Handle PanelSprite = 0, TitleSprite = 0, RowSprite = 0, TabSprite = 0, LocalSprite = 0,
           LocalLitSprite = 0;
    float LocalLight = 0;
    // While the boards come (over the panel), and while a row's recording comes (at its
    // WATCH).
    TSpinner Spinner, RowSpinner;

    void MakeSprites();
    void ShowScreen();
    void HideScreen();
    // From the local table: the boards asked for afresh.
    void Open();
    // The boards or the recording that came, at the start of a frame.
    void TakeNews();
    void DrawScreen();

    // The rows of the tab shown (none while loading or offline).
    const std::vector<scores::BoardRow>& Shown() const;
    // The focus moves a row up or down, through LOCAL SCORES below the last.
    void MoveFocus(bool up);
    void FocusRow(int row);
    // The other board.
    void SwitchTab(uint8_t tab);
    // Enter: the boards asked for again when the service could not be reached; else the
    // row's run watched, or LOCAL SCORES followed.
    void Activate();
    // The row's recording fetched, then watched.
    void Watch(int row);
    // Esc: a recording on its way is let go; else back to the local table.
    void Back();
    void ToLocalTable();

  private:
    Screens& P;
};

// The world view's rows and tabs on screen (world units): the top of row 1..10, its left
// and right ends, the WATCH mark's middle, and the tabs' middles.
constexpr float WorldRowY(int row) {
    return 3.85f - 0.98f * static_cast<float>(row - 1);
}
constexpr float kWorldRowLeft = -14.6f, kWorldRowRight = 1.9f, kWorldWatchX = 0.3f;
constexpr float kWorldTabY = 5.45f;
constexpr float kWorldTabX[2] = {-11.2f, -4.3f};
constexpr float kWorldTabHalfWidth = 3.2f;
