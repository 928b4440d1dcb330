/*
 * Moves the player's settings, play keys and restart state between Screens and the save folder,
 * and opens web pages. WriteRestartRecord saves the record, the finished result and a submission
 * under way; LoadFinishedResult and LoadPendingSubmission put the last two back into Screens, and
 * ForgetRestartFiles deletes all three files, so it has to run after both loads. A page opening
 * spans several frames: OpenPageFollowed leaves its state in p.Opening, which FollowPageOpening
 * polls until the outcome is known.
 */
#include "menus/player_files.h"

#include "core/controls.h"
#include "core/files.h"
#include "core/game_state.h"
#include "core/settings_file.h"
#include "menus/notice.h"
#include "menus/screens.h"
#include "menus/sending.h"
#include "scores/result_file.h"
#include "scores/score_request.h"
#include "world/last_run.h"

#include <filesystem>
#include <iostream>

bool WriteSettings(Screens& p, const TSettings& s) {
    TSettings out = s;
    if (p.SoundSuspended == 1) {
        out.SoundOn = p.SavedSoundOn;
        out.MusicOn = p.SavedMusicOn;
    }
    // The stored mode goes back in while the record still carries the forced one; a mode that
    // differs from the forced one is written as it is. With 0 stored and 1 forced, a record
    // holding 1 is written as 0.
    if (p.WindowedOverride && out.Windowed == *p.WindowedOverride) out.Windowed = p.StoredWindowed;
    return WriteSettingsFile(p.Files(), p.SavePath(kSettingsFile), out);
}

bool WriteControls(Screens& p) {
    return WriteControlsFile(p.Files(), p.SavePath(kControlsFile), p.Controls);
}

bool WriteRestartRecordFile(Screens& p) {
    return WriteRestartRecordFile(p.Files(), p.SavePath(kRestartFile), p.RestartRecord);
}

namespace {

// An opener still running this long after it started waits on the browser it started.
constexpr uint32_t kOpenerWorksMs = 1500;
constexpr const char* kPageNotOpened = "The web page could not be opened";

} // namespace

void OpenPageFollowed(Screens& p, const std::string& url, bool goDown) {
    if (p.Opening) return; // the one asked for before is still on its way
    // The callback and p.Opening share ownership of the status, so a late exit code still has
    // somewhere to go after FollowPageOpening has dropped its share. Below zero means the opener
    // has not ended.
    auto status = std::make_shared<std::atomic<int>>(-1);
    if (!p.Desk().OpenAndFollow(url, [status](int code) { status->store(code); })) {
        std::cerr << "korvanta: no xdg-open could be started to open " << url << "\n";
        WarnFor(p, kPageNotOpened);
        return;
    }
    p.Opening = Screens::PageOpening{status, GetTickCount(), goDown};
}

void FollowPageOpening(Screens& p) {
    if (!p.Opening) return;
    const int status = p.Opening->status->load();
    const bool running = status < 0;
    // A status of -1 after 1499 ms waits for another call; at 1500 ms the opener, though still
    // running, counts as working.
    if (running && GetTickCount() - p.Opening->since < kOpenerWorksMs) return;
    const bool goDown = p.Opening->goDown;
    p.Opening.reset();
    if (running || status == 0) {
        if (goDown) p.engine.minimizeWindow();
        return;
    }
    std::cerr << "korvanta: xdg-open could not open the page (exit status " << status << ")\n";
    WarnFor(p, kPageNotOpened);
}

void OpenPageFromTheGame(Screens& p, const std::string& url, uint8_t TRestartRecord::*flag) {
    if (p.Settings.Windowed == 1) {
        OpenPageFollowed(p, url, true);
        return;
    }
    p.RestartRecord.SavedState = p.GameState();
    p.RestartRecord.*flag = 1;
    p.RestartRecord.SavedInMenus = 1;
    WriteRestartRecordFile(p);
    p.Interrupt(4);
}

namespace {

// Beside the record where the game's end needs it; otherwise a file left over is removed,
// so that it never stands for a later record.
bool WriteFinishedResult(Screens& p) {
    const auto file = p.SavePath(kResultFile);
    if (!KeepsFinishedResult(p)) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return true;
    }
    TFinishedResult r;
    r.Score = p.Game.GetScore();
    r.EntryPosition = p.EntryPosition;
    r.NameLength = p.RecordInputMenuObj.NameLength;
    r.Name = p.RecordInputMenuObj.NameLine;
    if (WriteFileAtomic(p.Files(), file, EncodeFinishedResult(r))) return true;
    Complain(file, "could not be written");
    return false;
}

bool WritePendingSubmission(Screens& p) {
    const auto file = p.SavePath(kSendingFile);
    const auto pending = SubmissionOnItsWay(p);
    if (!pending) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return true;
    }
    const std::string text = scores::KeptSubmissionText(*pending);
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (WriteFileAtomic(p.Files(), file, bytes)) return true;
    Complain(file, "could not be written");
    return false;
}

} // namespace

bool WriteRestartRecord(Screens& p, uint8_t shown) {
    p.RestartRecord.StartShown = shown;
    p.RestartRecord.SavedState = p.GameState();
    p.RestartRecord.SavedInMenus = p.InMenus;
    // Each outcome is kept in a variable before they are joined: calls chained with && would stop
    // at the first failure and leave the later files unwritten.
    const bool result = WriteFinishedResult(p);
    const bool sending = WritePendingSubmission(p);
    const bool record = WriteRestartRecordFile(p);
    return result && sending && record;
}

bool KeepsFinishedResult(const Screens& p) {
    const uint8_t s = p.GameState();
    // With kGameEnd set, the result is kept if kInGame is clear, or if kInGame is set but the
    // world is not ready. Both flags with a ready world give false, as does any state without
    // kGameEnd.
    return HasStateFlag(s, kGameEnd) && (!HasStateFlag(s, kInGame) || !p.Game.WorldReady);
}

bool LoadFinishedResult(Screens& p) {
    const auto file = p.SavePath(kResultFile);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    const auto bytes = ReadFileBytes(file, kResultRecordSize);
    const auto r = bytes ? DecodeFinishedResult(*bytes) : std::nullopt;
    if (!r) {
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad");
        return false;
    }
    // Screens is changed from here on, after the decode has succeeded, so a damaged file leaves
    // the score and the name line as they were.
    p.Game.SetScore(r->Score);
    p.EntryPosition = r->EntryPosition;
    p.RecordInputMenuObj.NameLength = r->NameLength;
    p.RecordInputMenuObj.NameLine = r->Name;
    p.ResultWithoutWorld = 1;
    // The game's recording goes with its result.
    ReadLastRun(p, r->Score);
    return true;
}

void LoadPendingSubmission(Screens& p) {
    const auto file = p.SavePath(kSendingFile);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const auto bytes = ReadFileBytes(file, kSendingFileMaxSize);
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    // A failed read, too many bytes and a text the reader rejects all leave this empty and so lead
    // to the same setting aside. The empty text that stands for a failed read is not parsed.
    const auto kept = bytes && bytes->size() <= kSendingFileMaxSize
                          ? scores::ReadKeptSubmission(text)
                          : std::nullopt;
    if (!kept) {
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad");
        return;
    }
    p.PendingSubmission = kept;
}

void ForgetRestartFiles(Screens& p) {
    for (const char* name : {kRestartFile, kResultFile, kSendingFile}) {
        const auto file = p.SavePath(name);
        std::error_code ec;
        // The file is looked for first because remove also returns false for a missing one, which
        // would be reported as a failure. A file that stays does not stop the others from being
        // deleted.
        if (std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec))
            Complain(file, "could not be deleted");
    }
}
