/*
 * Shows the world's score boards and starts the watching of a recorded run. Open asks the online
 * client for the boards, and TakeNews, polled each frame, moves Status on from Loading and picks
 * up a fetched recording. Status, Rows and Tab together decide what Shown returns, and focus,
 * watching and drawing all work from that list. Fetching marks the one recording being waited for;
 * clearing it is enough to make a late answer be ignored.
 */
#include "menus/world_scores.h"

#include "menus/menu_common.h"
#include "menus/screens.h"
#include "view/world_ops.h"
#include "world/run_file.h"

#include <algorithm>

namespace {

constexpr float kTextScale = 0.38f;
constexpr float kNameLeft = -12.9f, kCountryLeft = -7.6f, kScoreRight = -2.3f;
constexpr float kNameWidest = 5.0f, kCountryWidest = 3.6f;
// The panel's middle, and the line under it where the legend or a word on a run goes.
constexpr float kMiddleX = -6.65f, kLegendY = -8.1f;
constexpr TVector2 kBarScale{10.2f, 1.5f}, kBarAt{-7.5f, -10.6f};

const char* const kTabTitles[2] = {"THIS WEEK", "YESTERDAY'S DAILY"};

void PrintCentred(const std::string& text, float x, float y, float scale, Handle font) {
    // iPrint takes the left end of the text, so half the measured width is taken off.
    const float width = iTextWidth(text, {scale, scale}, 0.1f, font);
    iPrint(text, {x - width / 2, y}, {scale, scale}, 0.1f, font);
}

void PrintRight(const std::string& text, float right, float y, Handle font) {
    const TVector2 scale{kTextScale, kTextScale};
    // Ending at one x keeps the scores' last digits in a column whatever their length.
    iPrint(text, {right - iTextWidth(text, scale, 0.1f, font), y}, scale, 0.1f, font);
}

void Blue() {
    iPrintColorSet(0.62f, 0.71f, 0.85f, 1);
}
void Gold() {
    iPrintColorSet(1, 0.82f, 0.29f, 1);
}
void Red() {
    iPrintColorSet(1, 0.35f, 0.3f, 1);
}

} // namespace

void TWorldScoresMenu::MakeSprites() {
    using menus::MakeMenuSprite;
    PanelSprite = MakeMenuSprite({"data/WorldTable.png", {12.5f, 8.75f}, {-7, -0.5f}});
    TitleSprite = MakeMenuSprite({"data/WorldTitle.png", {11.25f, 5}, {6, 8}});
    // Here and in DrawScreen the bar sits 0.2 below the row's text line: 3.85 - 0.2 = 3.65 for row
    // 1.
    RowSprite = MakeMenuSprite({"data/WorldRow.png", {10.3f, 0.6f}, {-6.35f, WorldRowY(1) - 0.2f}});
    TabSprite =
        MakeMenuSprite({"data/WorldTab.png", {4, 0.6f}, {kWorldTabX[wtWeek], kWorldTabY - 0.2f}});
    LocalSprite = MakeMenuSprite({"data/PRMLocal.png", kBarScale, kBarAt});
    LocalLitSprite = MakeMenuSprite({"data/ARMLocal.png", kBarScale, kBarAt});
    Spinner.MakeSprites({kMiddleX, 1.2f}, 0.75f);
    RowSpinner.MakeSprites({kWorldWatchX, WorldRowY(1) - 0.2f}, 0.3f, 0.22f);
    LocalLight = 0;
    menus::SetLight(LocalLitSprite, LocalLight);
}

void TWorldScoresMenu::ShowScreen() {
    // RowSprite is left out because DrawScreen shows or hides it by whether a row has the focus;
    // the spinners are handled there too.
    const Handle all[] = {PanelSprite, TitleSprite, TabSprite, LocalSprite, LocalLitSprite};
    menus::ShowSprites(all);
}

void TWorldScoresMenu::HideScreen() {
    const Handle all[] = {PanelSprite, TitleSprite, RowSprite,
                          TabSprite,   LocalSprite, LocalLitSprite};
    menus::HideSprites(all);
    Spinner.Hide();
    RowSpinner.Hide();
    P.engine.letGoOfPictures(all); // decoded again when the view is next opened
}

void TWorldScoresMenu::Open() {
    Status = Boards::Loading;
    Rows = {};
    Row = 1;
    Fetching = false;
    WatchRefusal.clear();
    // Together with Fetching = false this drops a recording asked for on an earlier visit, which
    // would otherwise start to play in the newly opened view. Tab is not reset, so the board last
    // looked at comes back.
    P.OnlineClient.CancelRunFetch();
    P.OnlineClient.AskBoards();
}

const std::vector<scores::BoardRow>& TWorldScoresMenu::Shown() const {
    static const std::vector<scores::BoardRow> kNone;
    // The reference points into Rows or at the static empty list, so it must not be held across a
    // change of Rows. A board that was not given looks the same as an empty one here; DrawScreen
    // tests Rows[Tab] to tell them apart.
    return Status == Boards::Loaded && Rows[Tab] ? *Rows[Tab] : kNone;
}

void TWorldScoresMenu::TakeNews() {
    const bool here = P.GameState() == gsWorldScores;
    // The answer is taken from the client in whatever state the game is, and dropped when the view
    // is closed or no longer loading, so it can't turn up later as news.
    if (auto boards = P.OnlineClient.TakeBoards(); boards && here && Status == Boards::Loading) {
        Rows = {std::move(boards->week), std::move(boards->yesterday)};
        Status = boards->answered ? Boards::Loaded : Boards::Offline;
        // Must follow the new Rows and Status, since FocusRow counts through Shown. It pulls the
        // focus back onto a row that exists, or to LOCAL SCORES when the board is empty.
        FocusRow(Row);
    }
    auto fetched = P.OnlineClient.TakeFetchedRun();
    // A recording that comes after Esc or after the view was left finds Fetching or the state
    // changed and is dropped.
    if (!fetched || !here || !Fetching) return;
    Fetching = false;
    if (!fetched->bytes) {
        WatchRefusal = "The run could not be fetched: " + fetched->reason;
        return;
    }
    RunFileRead read = DecodeRunFile(*fetched->bytes);
    if (!read.run)
        WatchRefusal = "The run cannot be played: " + read.error;
    else if (read.run->version != KORVANTA_VERSION)
        WatchRefusal = "The run was played by Korvanta " + read.run->version;
    // Watch emptied the refusal when it began this fetch, so any text here is about this
    // recording: it did not decode, or it comes from another version of the game.
    if (!WatchRefusal.empty()) return;
    // The run and the world have to be in place before the state changes to watching.
    P.WatchedRun = std::move(*read.run);
    // The watch shows the world, made once as a game makes it.
    SetUpWorld(P);
    P.ChangeState(gsWatchingRun);
}

void TWorldScoresMenu::FocusRow(int row) {
    const int count = static_cast<int>(Shown().size());
    // Above the last row the focus stops at it: row 7 of a board of 3 gives 3. Below 1, or with no
    // rows, it goes to LOCAL SCORES.
    Row = row < 1 || count == 0 ? 0 : std::min(row, count);
}

void TWorldScoresMenu::MoveFocus(bool up) {
    // The rows there are, then LOCAL SCORES (0), round.
    const int count = static_cast<int>(Shown().size());
    // Places are counted from 0 with LOCAL SCORES last. With 3 rows there are 4 places: up from
    // row 1 is (0 + 3) % 4 = 3, which is LOCAL SCORES, and down from there is (3 + 1) % 4 = 0, row
    // 1 again.
    const int places = count + 1;
    const int at = Row == 0 ? count : Row - 1;
    const int next = (at + (up ? places - 1 : 1)) % places;
    Row = next == count ? 0 : next + 1;
    menus::PlayChangeSound(P);
}

void TWorldScoresMenu::SwitchTab(uint8_t tab) {
    if (tab > wtYesterday || tab == Tab) return;
    Tab = tab;
    WatchRefusal.clear();
    // Tab has already changed, so this counts the new board's rows. Focus on LOCAL SCORES stays
    // where it is.
    if (Row != 0) FocusRow(1);
    iSpriteLocationSet(TabSprite, {kWorldTabX[Tab], kWorldTabY - 0.2f});
    menus::PlayChangeSound(P);
}

void TWorldScoresMenu::Activate() {
    // The notice is all there is to act on: Esc, or LOCAL SCORES clicked, goes back.
    if (Status == Boards::Offline) return Open();
    // While the boards load the focus may still be on row 1; Watch then finds no rows and does
    // nothing.
    if (Row == 0) return ToLocalTable();
    Watch(Row);
}

void TWorldScoresMenu::Watch(int row) {
    const auto& rows = Shown();
    // One recording at a time: a second request is ignored until the first has come or been let
    // go.
    if (Fetching || row < 1 || row > static_cast<int>(rows.size())) return;
    const scores::BoardRow& r = rows[static_cast<size_t>(row - 1)];
    if (r.run.empty()) {
        WatchRefusal = "This result has no run to watch";
        return;
    }
    WatchRefusal.clear();
    Fetching = true;
    P.OnlineClient.FetchRun(r.run, kRunMostFileBytes);
}

void TWorldScoresMenu::Back() {
    // While a recording is on its way the first Esc only gives it up and stays in the view; the
    // next one leaves.
    if (!Fetching) return ToLocalTable();
    Fetching = false;
    P.OnlineClient.CancelRunFetch();
}

void TWorldScoresMenu::ToLocalTable() {
    iPrintsHide();
    P.OnlineClient.CancelRunFetch();
    P.ChangeState(gsHighScores);
}

void TWorldScoresMenu::DrawScreen() {
    iPrintsHide();
    const Handle font = P.Assets.MainFont;
    for (uint8_t tab : {wtWeek, wtYesterday}) {
        tab == Tab ? Gold() : Blue();
        PrintCentred(kTabTitles[tab], kWorldTabX[tab], kWorldTabY, 0.4f, font);
    }
    const auto& rows = Shown();
    const auto spin = [](TSpinner& spinner, bool on) {
        if (!on) return spinner.Hide();
        spinner.Show();
        spinner.Draw(GetTickCount());
    };
    spin(Spinner, Status == Boards::Loading);
    // The spinner takes the place of the focused row's WATCH mark, which the row loop leaves out
    // during a fetch.
    if (Fetching) RowSpinner.Place({kWorldWatchX, WorldRowY(Row) - 0.2f});
    spin(RowSpinner, Fetching);
    if (Status == Boards::Loading) {
        menus::PrintGrey();
        PrintCentred("Loading the world's scores...", kMiddleX, -0.3f, 0.4f, font);
    } else if (Status == Boards::Offline) {
        Red();
        PrintCentred("The score service cannot be reached", kMiddleX, 0.9f, 0.42f, font);
        menus::PrintGrey();
        PrintCentred("ENTER tries again", kMiddleX, -0.2f, 0.34f, font);
    } else if (!Rows[Tab]) {
        menus::PrintGrey();
        PrintCentred("The service did not give this board", kMiddleX, 0.4f, 0.4f, font);
    } else if (rows.empty()) {
        menus::PrintGrey();
        PrintCentred(Tab == wtWeek ? "No results this week yet" : "No daily results yesterday",
                     kMiddleX, 0.4f, 0.4f, font);
    }
    // Row can be 1 with no rows to show, as while loading, so the bar needs the upper bound as
    // well.
    const bool rowLit = Row >= 1 && Row <= static_cast<int>(rows.size());
    if (rowLit) {
        iSpriteLocationSet(RowSprite, {-6.35f, WorldRowY(Row) - 0.2f});
        iSpriteShow(RowSprite);
    } else {
        iSpriteHide(RowSprite);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const scores::BoardRow& r = rows[i];
        const int line = static_cast<int>(i) + 1;
        const float y = WorldRowY(line);
        line == Row ? menus::PrintWhite() : menus::PrintGrey();
        menus::PrintWithin(r.name, {kNameLeft, y}, kTextScale, kNameWidest, font);
        menus::PrintWithin(r.country, {kCountryLeft, y}, kTextScale, kCountryWidest, font);
        PrintRight(std::to_string(r.score), kScoreRight, y, font);
        if (r.run.empty() || (Fetching && line == Row)) continue;
        line == Row ? Gold() : Blue();
        PrintCentred("WATCH", kWorldWatchX, y, 0.34f, font);
    }
    if (Fetching) {
        menus::PrintGrey();
        PrintCentred("Fetching the run...   ESC lets it go", kMiddleX, kLegendY, 0.42f, font);
    } else if (!WatchRefusal.empty()) {
        Red();
        // A refusal may carry the service's own words, of any length, so it is fitted to a width
        // instead of centred.
        menus::PrintWithin(WatchRefusal, {-15, kLegendY}, 0.42f, 17.5f, font);
    } else {
        menus::PrintGrey();
        PrintCentred(Status == Boards::Offline
                         ? "ENTER tries again   ESC back"
                         : "ENTER watches   LEFT RIGHT the other board   ESC back",
                     kMiddleX, kLegendY, 0.4f, font);
    }
    menus::PrintWhite();
    // Offline, Enter tries again: LOCAL SCORES is not the one it would follow.
    menus::FadeLight(LocalLight, Row == 0 && Status != Boards::Offline);
    menus::SetLight(LocalLitSprite, LocalLight);
}
