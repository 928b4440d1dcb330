/*
 * Keeps the player's key, the game number on hand and the unsent recordings in step between
 * Screens, the save folder and the online client. LoadPlayer fills them at the start;
 * TakeGameOrigin spends the number and asks for another, which arrives later through
 * TakeClientNews. A recording stays in the outbox from KeepUpload until TakeClientNews learns that
 * the service has settled it, and SendKeptUploads hands the remaining ones to the client again.
 * The key comes first: without p.Player no number is loaded, spent or accepted.
 */
#include "menus/player_games.h"

#include "core/files.h"
#include "menus/daily_run.h"
#include "menus/notice.h"
#include "menus/screens.h"
#include "scores/game_numbers.h"
#include "scores/kept_upload.h"
#include "scores/player_key.h"
#include "world/run_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

uint64_t UnixNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

bool Exists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

void LoadKey(Screens& p) {
    const auto file = p.SavePath(scores::kPlayerKeyFile);
    if (Exists(file)) {
        const auto bytes = ReadFileBytes(file, scores::kPlayerKeyFileSize);
        if (bytes) p.Player = scores::PlayerKey::Decode(*bytes);
        if (p.Player) return;
        // The damaged file has to move away before the new key is made, as that key is written to
        // the same path.
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad, and a new player key is made (the names the "
                       "old one held are not this key's)");
        WarnUntilReplaced(p, "Your player key was damaged: a new one was made");
    }
    p.Player = scores::PlayerKey::Make();
    if (p.Player && WriteFileAtomic(p.Files(), file, p.Player->Encode(), true)) return;
    // A key that is not kept would lose its names at the next start.
    p.Player.reset();
    Complain(file, "could not be written; results go unsigned until it can be");
}

// Needs a key in p.Player, which is dereferenced below; LoadPlayer returns before this call when
// there is none.
void LoadKeptNumber(Screens& p) {
    const auto file = p.SavePath(scores::kGameNumberFile);
    if (!Exists(file)) return;
    const auto bytes = ReadFileBytes(file, scores::kGameNumberFileSize);
    const auto kept = bytes ? scores::DecodeKeptNumber(*bytes) : std::nullopt;
    if (!kept) {
        MoveAside(file);
        Complain(file, "is damaged; kept as .bad");
        return;
    }
    // Issued to a key the player no longer has (one imported since): of no use.
    if (kept->player == p.Player->Public())
        p.KeptNumber = kept;
    else
        p.Files().Remove(file);
}

std::filesystem::path KeptUploadFile(const Screens& p, const std::string& digest) {
    return p.SavePath(scores::kOutboxFolder) / (digest + scores::kKeptUploadSuffix);
}

// The kept recordings, the oldest first.
std::vector<std::filesystem::path> KeptUploadFiles(const Screens& p) {
    // The time stands first in the pair, so sorting goes by age, and files of the same time fall
    // into path order. A missing outbox sets the error code and gives an empty list.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(p.SavePath(scores::kOutboxFolder), ec))
        if (entry.path().extension() == scores::kKeptUploadSuffix)
            found.emplace_back(entry.last_write_time(ec), entry.path());
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> files;
    for (auto& [time, file] : found) files.push_back(std::move(file));
    return files;
}

} // namespace

void LoadPlayer(Screens& p) {
    if (!p.PlayerGames) return;
    LoadKey(p);
    if (!p.Player) return;
    LoadKeptNumber(p);
    LoadDailyGame(p);
    SendKeptUploads(p);
    // Asked last, once LoadKeptNumber has settled whether a number is on hand.
    if (!p.KeptNumber) p.OnlineClient.AskGameNumber(p.Player->Public());
}

GameOrigin TakeGameOrigin(Screens& p) {
    if (!p.Player) return {};
    // A daily game returns here, before the number on hand is spent, so that number remains for a
    // later ordinary game.
    if (const auto daily = TakeDailyOrigin(p)) return *daily;
    GameOrigin o{RunOrigin::Offline, p.Player->Public(), {}};
    if (p.KeptNumber) {
        o.origin = RunOrigin::Issued;
        o.number = p.KeptNumber->number;
        p.KeptNumber.reset();
        // Taken: a game number ranks once.
        p.Files().Remove(p.SavePath(scores::kGameNumberFile));
    } else {
        o.number = scores::OfflineGameNumber(UnixNow());
    }
    p.OnlineClient.AskGameNumber(o.player);
    return o;
}

std::optional<scores::SubmissionSigner> SignerOf(const Screens& p, const RunFile& run) {
    // A recording made under another key, such as one replaced by an import, gets no signer: the
    // present key cannot sign for the player named in its origin.
    if (run.origin.origin == RunOrigin::None || !p.Player ||
        p.Player->Public() != run.origin.player)
        return std::nullopt;
    return scores::SubmissionSigner{*p.Player, run.origin.number, DailySealOf(run)};
}

void KeepUpload(Screens& p, const scores::RunUpload& upload) {
    const auto file = KeptUploadFile(p, upload.digest);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // One kept already (the same game sent again under another name) is written anew: its
    // result's check value is this one.
    auto kept = KeptUploadFiles(p);
    // Room is made for a new file only, since rewriting one adds none. The oldest go until one
    // place is free: with a limit of 5 and 7 kept, indexes 0, 1 and 2 are removed and 4 remain.
    // The limit is added on the left because subtracting it from a smaller unsigned size would
    // wrap round.
    if (std::find(kept.begin(), kept.end(), file) == kept.end())
        for (size_t i = 0; i + scores::kMostKeptUploads <= kept.size(); ++i)
            p.Files().Remove(kept[i]);
    if (!WriteFileAtomic(p.Files(), file, scores::EncodeKeptUpload(upload)))
        Complain(file, "could not be written; the recording is sent this time only");
}

void DropKeptUpload(Screens& p, const std::string& digest) {
    p.Files().Remove(KeptUploadFile(p, digest));
}

void SendKeptUploads(Screens& p) {
    for (const auto& file : KeptUploadFiles(p)) {
        const auto bytes = ReadFileBytes(file, kRunMostFileBytes + 300);
        auto upload = bytes ? scores::DecodeKeptUpload(*bytes, kRunMostFileBytes) : std::nullopt;
        // The name has to match the digest inside because DropKeptUpload finds the file by digest;
        // under another name it would stay after the service had taken it. The first test guards
        // the two that dereference the upload.
        if (!upload || file.stem() != upload->digest || !DecodeRunFile(upload->run).run) {
            MoveAside(file);
            Complain(file, "is damaged; kept as .bad");
            continue;
        }
        p.OnlineClient.Upload(std::move(*upload));
    }
}

void TakeClientNews(Screens& p) {
    TakeDailyNews(p);
    p.WorldScoresObj.TakeNews();
    if (auto number = p.OnlineClient.TakeGameNumber();
        number && p.Player && number->player == p.Player->Public()) {
        const auto file = p.SavePath(scores::kGameNumberFile);
        // The number counts as on hand only once it is on disk, so TakeGameOrigin does not issue
        // one whose file could not be written.
        if (WriteFileAtomic(p.Files(), file, scores::EncodeKeptNumber(*number)))
            p.KeptNumber = number;
        else
            Complain(file, "could not be written");
    }
    for (const auto& u : p.OnlineClient.TakeUploads()) {
        // The file stays in the outbox, where the next SendKeptUploads finds it again; the other
        // outcomes are final and drop it.
        if (u.kind == scores::UploadResult::NotSent) continue;
        DropKeptUpload(p, u.digest);
        if (u.kind == scores::UploadResult::Refused)
            NoticeFor(p, "Your run was not taken: " + u.reason);
    }
    for (const auto& s : p.OnlineClient.TakeRunStates()) {
        // Any other state is shown to the player as it came. A notice of "Result sent" grows to
        // "Result sent, run verified"; a warning is not extended, and the verdict gets a notice of
        // its own.
        const bool verified = s.state == "verified";
        // Beside the word that the result was sent, while it shows.
        if (p.Notice.text.starts_with("Result sent") && !p.Notice.warning)
            NoticeFor(p, p.Notice.text + (verified ? ", run verified" : ", run " + s.state));
        else
            NoticeFor(p, verified ? std::string("Your run was verified")
                                  : "Your run was not verified: " + s.state);
    }
}
