// A real HTTP score service on the loopback address that speaks docs/players.md and the
// game's side of docs/daily.md: it issues game numbers signed with a key of its own (and
// daily games on the day's seed, the first of a key's day ranked, the others practice),
// checks a submission's signature and its game number's (a daily one's day and seed too),
// gives a name to the first key that ranks it and refuses it to any other, takes a signed
// result's recording only when it is the one of the submission's digest, says whether a
// recording was verified, serves this week's board (each player's best, with the runs taken
// to watch) and a daily board the test sets, as JSON, and the recordings at /runs/N.krun. A
// test can hold a recording's upload back (as a slow network does) or make the service go
// down.
#pragma once

#include "core/hex.h"
#include "scores/codec.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Runs an httplib server on a thread of its own, so the handlers and the test's calls meet in one
// shared state behind mutex_. A test sets switches and canned answers, lets the client talk, then
// reads back copies of what was recorded. A game number issued in Answer or IssueDaily comes back
// signed in Submit, which appends to ranked_; TakeUpload accepts a recording only for a result
// already there, and WeekBoard and ServeRun present the two lists together. Handlers that hold a
// reply back wait on released_, which gives up the mutex meanwhile, so the test can still look and
// call Release.
class PlayerService {
  public:
    // The score stays the text the client sent, because the signature covers that text; WeekBoard
    // turns it into a number only to compare. The key and the digest are kept as hex.
    struct Submission {
        std::string name, score, country, p;
        std::string pk, digest; // empty for an unsigned one
        uint64_t game = 0, issued = 0;
        bool offline = false;
        std::string day; // a daily game's, else empty
        bool ranked = false;
    };
    // The digest is computed here from the bytes that arrived, and p is what ties the recording to
    // its submission.
    struct Upload {
        std::string p, digest;
        size_t bytes = 0;
        std::string body;
    };
    // Whether the game is ranked is settled when it is issued; Submit later looks it up here and
    // does not decide it anew.
    struct DailyIssued {
        std::string pk, day;
        uint64_t game = 0;
        uint32_t seed = 0;
        bool ranked = false;
    };

    PlayerService() {
        // sodium_init returns 1 when the library was initialised before, as when a test makes a
        // second service, so only a negative value is a failure.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(servicePk_.data(), serviceSk_.data());
        server_.Get("/cgi/version.pl",
                    [this](const httplib::Request& q, httplib::Response& r) { Answer(q, r); });
        server_.Post("/cgi/version.pl",
                     [this](const httplib::Request& q, httplib::Response& r) { TakeUpload(q, r); });
        // At most six digits match, so the number ServeRun reads from the capture always fits.
        server_.Get(R"(/runs/(\d{1,6})\.krun)",
                    [this](const httplib::Request& q, httplib::Response& r) { ServeRun(q, r); });
        // Binding comes before the thread starts, so the port the system picked is known at once
        // and Url is valid as soon as the constructor returns. The loop then gives the listener
        // about two seconds (2000 waits of 1 ms) to come up.
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~PlayerService() {
        // Handlers still held must be let go first: the join waits for the server to finish its
        // requests, and a held one could otherwise take up to 20 seconds.
        Release();
        server_.stop();
        thread_.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Every request answered 503 from now on (or again as usual).
    void GoDown(bool down) {
        std::lock_guard lock(mutex_);
        down_ = down;
    }
    // A recording's upload (or the answer to a daily game) is held until Release (or the
    // client goes).
    void HoldUploads() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void HoldDailyGames() {
        std::lock_guard lock(mutex_);
        holdingDaily_ = true;
    }
    // A submission's answer is held until Release: the service takes it then, and the
    // answer reaches no one if the client went meanwhile.
    void HoldSubmissions() {
        std::lock_guard lock(mutex_);
        holdingSubmissions_ = true;
    }
    // One call lifts all three holds. The flags change under the lock, so a waiting handler cannot
    // miss them, and the notice goes out after the lock is dropped, so the woken handlers can take
    // it straight away.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = holdingDaily_ = holdingSubmissions_ = false;
        }
        released_.notify_all();
    }
    // The name, held by another key than any the game has.
    void GiveNameToSomeoneElse(const std::string& name) {
        std::lock_guard lock(mutex_);
        // The owner is stored as a key's 64 hex digits. Submit compares it with the sender's key,
        // so an unsigned result, whose key is empty, is refused the name as well.
        owners_[Lower(name)] = std::string(64, 'e');
    }
    // The check state given for a recording after it was asked for this many times.
    void VerifyAfter(int questions, std::string state = "verified") {
        std::lock_guard lock(mutex_);
        // With 2, the first two questions get "pending" and the third gets the final state. The
        // count runs from the service's start, over all digests together, and is not reset here.
        pendingFor_ = questions;
        finalState_ = std::move(state);
    }

    // This and the other readers return copies made under the lock, so a test can go through them
    // while handlers go on appending.
    std::vector<Submission> Ranked() {
        std::lock_guard lock(mutex_);
        return ranked_;
    }
    std::vector<Upload> Uploads() {
        std::lock_guard lock(mutex_);
        return uploads_;
    }
    // Holds the reasons passed to Refuse, in order; the 503 answers of a service that is down do
    // not go through it.
    std::vector<std::string> Refusals() {
        std::lock_guard lock(mutex_);
        return refusals_;
    }
    // Plain and daily games draw from the same list, so both are counted.
    int NumbersIssued() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(issued_.size());
    }
    // Counted on arrival, before any hold and before the checks, so a test can wait for this to
    // rise and know that the submission has reached the service but may not be ranked yet.
    int SubmissionsBegun() {
        std::lock_guard lock(mutex_);
        return submissionsBegun_;
    }
    int UploadsBegun() {
        std::lock_guard lock(mutex_);
        return uploadsBegun_;
    }
    int StateQuestions() {
        std::lock_guard lock(mutex_);
        return stateQuestions_;
    }
    std::vector<DailyIssued> DailyGames() {
        std::lock_guard lock(mutex_);
        return daily_;
    }
    // The day's seed, as the service derives it from its secret and the date.
    uint32_t DaySeed(const std::string& day) const {
        // A keyed hash of the date: one service gives the same seed for a day each time, and
        // another service, with its own key pair, gives another. No lock is taken, since the key
        // does not change after the constructor and the handlers that call this already hold
        // mutex_. The first four bytes are read low byte first: 78 56 34 12 gives 0x12345678.
        std::array<uint8_t, 32> digest{};
        crypto_generichash(digest.data(), digest.size(),
                           reinterpret_cast<const uint8_t*>(day.data()), day.size(),
                           serviceSk_.data(), 32);
        return static_cast<uint32_t>(digest[0]) | static_cast<uint32_t>(digest[1]) << 8 |
               static_cast<uint32_t>(digest[2]) << 16 | static_cast<uint32_t>(digest[3]) << 24;
    }
    // The service's day from now on (its UTC date otherwise).
    void SetDay(std::string day) {
        // The day must have ten characters, like 2027-01-04, or Submit refuses the games issued on
        // it. A game issued before the change can still be submitted, because its seed is checked
        // against its own day and not the current one. An empty string goes back to the UTC date.
        std::lock_guard lock(mutex_);
        day_ = std::move(day);
    }
    // The JSON of the daily board asked for as yesterday's, and the recordings it links.
    void SetYesterdayBoard(std::string json) {
        std::lock_guard lock(mutex_);
        yesterday_ = std::move(json);
    }
    // A recording served at the path returned.
    std::string AddRun(std::string bytes) {
        std::lock_guard lock(mutex_);
        runs_.push_back(std::move(bytes));
        // The first recording is /runs/0.krun. Uploads are numbered after all of these, so a call
        // made once a week board was served shifts the paths that board gave out; add the runs
        // first.
        return "/runs/" + std::to_string(runs_.size() - 1) + ".krun";
    }
    // How many board and recording requests came.
    int BoardRequests() {
        std::lock_guard lock(mutex_);
        return boardRequests_;
    }
    // Every request's target and body, as they arrived.
    std::string Heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

    int port = 0;

  private:
    // Names are compared without regard to case: "Anna" and "ANNA" have one owner. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    // Appends eight bytes, lowest first, whatever the machine's own order: 1000 becomes E8 03 and
    // six zero bytes. Signed messages need this fixed form.
    static void Le(std::string& out, uint64_t v) {
        for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
    }
    static std::optional<uint64_t> Number(const std::string& text) {
        // The digits are checked first because stoull by itself would accept a sign, leading
        // spaces or trailing letters.
        if (text.empty() || text.size() > 20 ||
            !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        return std::stoull(text);
    }
    bool ServiceSigned(const std::array<uint8_t, 32>& pk, uint64_t g, uint64_t t,
                       const std::array<uint8_t, 64>& s) const {
        // Must match byte for byte the message built in Answer for a new game: the 16 characters
        // of the heading, the 32 raw bytes of the key, then number and time at 8 bytes each, 64 in
        // all. A change to one has to be made in the other.
        std::string m = "korvanta game 1\n" + std::string(pk.begin(), pk.end());
        Le(m, g);
        Le(m, t);
        return crypto_sign_verify_detached(s.data(), reinterpret_cast<const uint8_t*>(m.data()),
                                           m.size(), servicePk_.data()) == 0;
    }

    // The caller must hold mutex_, since refusals_ is appended to here. It returns void so that a
    // handler can refuse and leave in one statement.
    void Refuse(httplib::Response& r, int status, const std::string& why) {
        refusals_.push_back(why);
        r.status = status;
        r.set_content("ERR|" + why, "text/plain");
    }

    void Answer(const httplib::Request& q, httplib::Response& r) {
        // A unique_lock, not a lock_guard, because the waits below have to release the mutex while
        // they hold a reply back.
        std::unique_lock lock(mutex_);
        // Noted before the down_ check, so requests answered 503 are on record too.
        heard_ += q.target + "\n";
        if (down_) {
            r.status = 503;
            r.set_content("ERR|busy", "text/plain");
            return;
        }
        if (q.has_param("version")) {
            // Each check gets a fresh value, p1, then p2 and so on. TakeUpload finds a submission
            // by its p, so two results must not share one.
            r.set_content("OK|Korvanta|1|600|p" + std::to_string(++checks_) + "|", "text/plain");
        } else if (q.has_param("game")) {
            std::array<uint8_t, 32> pk{};
            if (!BytesOfHex(q.get_param_value("pk"), pk)) return Refuse(r, 400, "bad key");
            // Numbers start at 1000 and grow with the shared list, so a plain game and a daily one
            // never get the same number.
            const uint64_t g = 1000 + issued_.size(), t = static_cast<uint64_t>(std::time(nullptr));
            std::string m = "korvanta game 1\n" + std::string(pk.begin(), pk.end());
            Le(m, g);
            Le(m, t);
            std::array<uint8_t, 64> s{};
            crypto_sign_detached(s.data(), nullptr, reinterpret_cast<const uint8_t*>(m.data()),
                                 m.size(), serviceSk_.data());
            issued_.push_back(g);
            r.set_content("OK|" + std::to_string(g) + "|" + std::to_string(t) + "|" + HexOf(s),
                          "text/plain");
        } else if (q.has_param("daily") && !q.has_param("show")) {
            // The game is made only after the wait, so a day set during the hold is the one it is
            // issued for. The 20 seconds are a limit for a test that never calls Release; the
            // request is then answered all the same.
            if (holdingDaily_)
                released_.wait_for(lock, std::chrono::seconds(20),
                                   [this] { return !holdingDaily_; });
            IssueDaily(q, r);
        } else if (q.has_param("show") && q.get_param_value("format") == "json") {
            ++boardRequests_;
            if (q.get_param_value("period") == "week")
                r.set_content(WeekBoard(), "application/json");
            else if (q.get_param_value("daily") == "yesterday")
                r.set_content(yesterday_, "application/json");
            else
                Refuse(r, 400, "no such board");
        } else if (q.has_param("hs")) {
            ++submissionsBegun_;
            // Returns at once when nothing is held, since the condition is tested before waiting.
            // Held or not, the submission is processed afterwards, even if its client has gone.
            released_.wait_for(lock, std::chrono::seconds(20),
                               [this] { return !holdingSubmissions_; });
            Submit(q, r);
        } else if (q.has_param("runstate")) {
            ++stateQuestions_;
            // A digest is known only once its recording was stored, so a question asked before the
            // upload gets 404, though it still counts towards VerifyAfter.
            const bool known = std::any_of(uploads_.begin(), uploads_.end(), [&](const Upload& u) {
                return u.digest == q.get_param_value("d");
            });
            if (!known) return Refuse(r, 404, "not found");
            r.set_content(stateQuestions_ > pendingFor_ ? "OK|" + finalState_ : "OK|pending",
                          "text/plain");
        } else {
            Refuse(r, 400, "unknown request");
        }
    }

    std::string Today() const {
        if (!day_.empty()) return day_;
        char text[16];
        const std::time_t now = std::time(nullptr);
        // gmtime returns a buffer shared by the whole process; the result is used at once, and
        // this is called with mutex_ held.
        std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
        return text;
    }

    static std::string DailyMessage(const std::array<uint8_t, 32>& pk, uint64_t g, uint64_t t,
                                    const std::string& day, uint32_t seed) {
        // The heading differs from a plain game's, so a signature for one kind does not hold for
        // the other. After key, number and time come the day's ten characters and the seed in four
        // bytes, lowest first.
        std::string m = "korvanta daily 1\n" + std::string(pk.begin(), pk.end());
        Le(m, g);
        Le(m, t);
        m += day;
        for (int i = 0; i < 4; ++i) m += static_cast<char>(seed >> (8 * i));
        return m;
    }

    // The key is a parameter because Submit checks two signers: the player, over the submission,
    // and the service, over a daily game.
    bool Verifies(const std::array<uint8_t, 64>& s, const std::string& m,
                  const uint8_t* key) const {
        return crypto_sign_verify_detached(s.data(), reinterpret_cast<const uint8_t*>(m.data()),
                                           m.size(), key) == 0;
    }

    void IssueDaily(const httplib::Request& q, httplib::Response& r) {
        std::array<uint8_t, 32> pk{};
        if (!BytesOfHex(q.get_param_value("pk"), pk)) return Refuse(r, 400, "bad key");
        const uint64_t g = 1000 + issued_.size(), t = static_cast<uint64_t>(std::time(nullptr));
        issued_.push_back(g);
        const std::string day = Today();
        const uint32_t seed = DaySeed(day);
        // Decided before this game is added to the list, which would otherwise find itself. A
        // key's first request on a day is ranked, its second is practice, and the next day's first
        // is ranked again, whether or not the earlier games were ever submitted.
        const bool ranked = std::none_of(daily_.begin(), daily_.end(), [&](const DailyIssued& d) {
            return d.pk == q.get_param_value("pk") && d.day == day;
        });
        daily_.push_back({q.get_param_value("pk"), day, g, seed, ranked});
        const std::string m = DailyMessage(pk, g, t, day, seed);
        std::array<uint8_t, 64> s{};
        crypto_sign_detached(s.data(), nullptr, reinterpret_cast<const uint8_t*>(m.data()),
                             m.size(), serviceSk_.data());
        r.set_content("OK|" + day + "|" + std::to_string(seed) + "|" + std::to_string(g) + "|" +
                          std::to_string(t) + "|" + HexOf(s) + "|" +
                          (ranked ? "ranked" : "practice"),
                      "text/plain");
    }

    // Each player's best of the games that are not daily ones, best first, with the run of a
    // result whose recording came.
    std::string WeekBoard() const {
        // Points into ranked_, which cannot change meanwhile because Answer holds the mutex.
        std::vector<const Submission*> best;
        for (const Submission& s : ranked_) {
            if (!s.day.empty()) continue;
            auto same = std::find_if(best.begin(), best.end(), [&](const Submission* b) {
                // An unsigned result has no key to group by, so each gets a row of its own. If one
                // key sent 500 and then 900, and an unsigned result has 700, the board shows 900
                // and 700. On an equal score the earlier result stays.
                return !s.pk.empty() && b->pk == s.pk;
            });
            if (same == best.end())
                best.push_back(&s);
            else if (std::stoll(s.score) > std::stoll((*same)->score))
                *same = &s;
        }
        std::stable_sort(best.begin(), best.end(), [](const Submission* a, const Submission* b) {
            return std::stoll(a->score) > std::stoll(b->score);
        });
        std::string json = R"({"period":"week","view":"best","country":"","results":[)";
        for (size_t i = 0; i < best.size(); ++i) {
            const Submission& s = *best[i];
            // The text ends inside the open string of "check"; each branch below finishes that
            // string and closes its quote.
            json += (i ? "," : "") + std::string(R"({"rank":)") + std::to_string(i + 1) +
                    R"(,"name":")" + s.name + R"(","country":")" + s.country + R"(","score":)" +
                    s.score + R"(,"date":"2027-01-04","check":")";
            const auto up = std::find_if(uploads_.begin(), uploads_.end(),
                                         [&](const Upload& u) { return u.p == s.p; });
            if (up != uploads_.end())
                json += R"(verified","run":"/runs/)" +
                        std::to_string(runs_.size() + static_cast<size_t>(up - uploads_.begin())) +
                        R"(.krun")";
            else
                json += R"(no run")";
            if (!s.pk.empty()) json += R"(,"player":")" + s.pk + R"(")";
            json += "}";
        }
        return json + "]}\n";
    }

    void ServeRun(const httplib::Request& q, httplib::Response& r) {
        // Held until the body is copied into the reply, because the pointer below refers to an
        // element of a vector that another handler could make grow.
        std::lock_guard lock(mutex_);
        ++boardRequests_;
        const size_t n = std::stoul(q.matches[1].str());
        const std::string* bytes = n < runs_.size() ? &runs_[n]
                                   : n < runs_.size() + uploads_.size()
                                       ? &uploads_[n - runs_.size()].body
                                       : nullptr;
        if (!bytes) return Refuse(r, 404, "not found");
        r.set_content(*bytes, "application/x-korvanta-run");
    }

    void Submit(const httplib::Request& q, httplib::Response& r) {
        const auto text = scores::DecodeText(q.get_param_value("inf"));
        const auto f = text ? scores::ParseSubmissionText(*text) : std::nullopt;
        if (!f) return Refuse(r, 400, "bad submission");
        // An unsigned submission keeps just these four texts and skips every check on key, game
        // number and day; only the ownership of its name is still tested.
        Submission s{f->name, f->score, f->country, f->p, {}, {}, 0, 0, false, {}, false};
        if (q.has_param("pk")) {
            std::array<uint8_t, 32> pk{};
            std::array<uint8_t, 64> gs{}, sig{};
            const auto g = Number(q.get_param_value("g")), t = Number(q.get_param_value("t"));
            s.digest = q.get_param_value("d");
            if (!BytesOfHex(q.get_param_value("pk"), pk) || !g || !t ||
                !BytesOfHex(q.get_param_value("gs"), gs) ||
                !BytesOfHex(q.get_param_value("sig"), sig) || s.digest.size() != 64)
                return Refuse(r, 400, "bad signed fields");
            s.pk = q.get_param_value("pk");
            s.game = *g;
            s.issued = *t;
            // A signature of zeros marks a game begun without the service. Its number was not
            // issued here, so neither the service's signature nor the repeat check below applies
            // to it.
            s.offline = std::all_of(gs.begin(), gs.end(), [](uint8_t b) { return b == 0; });
            // The text the player signed: the fields in this order, a line each, with no newline
            // at the end. A daily game adds its day and seed as two more lines, so they cannot be
            // altered or left out without breaking the signature.
            std::string signing = "korvanta submit 1\n" + f->name + "\n" + f->score + "\n" +
                                  f->country + "\n" + f->p + "\n" + s.digest + "\n" +
                                  std::to_string(*g) + "\n" + std::to_string(*t);
            const bool daily = q.has_param("day") || q.has_param("ds");
            const auto seed = Number(q.get_param_value("ds"));
            if (daily) {
                s.day = q.get_param_value("day");
                if (!seed || s.day.size() != 10) return Refuse(r, 400, "malformed daily fields");
                signing += "\n" + s.day + "\n" + std::to_string(*seed);
            }
            if (!Verifies(sig, signing, pk.data()))
                return Refuse(r, 403, "the signature does not hold");
            if (daily) {
                if (!Verifies(gs, DailyMessage(pk, *g, *t, s.day, static_cast<uint32_t>(*seed)),
                              servicePk_.data()))
                    return Refuse(r, 403, "the daily game was not issued by this service");
                // Compared at full width, while the signed message above took only the low 32
                // bits: a seed sent as 4294967301 would pass there as 5 and is refused here.
                if (*seed != DaySeed(s.day)) return Refuse(r, 403, "that is not the day's seed");
                // The number has to match too, so a practice game is not ranked on the strength of
                // the same key's ranked game that day.
                s.ranked = std::any_of(daily_.begin(), daily_.end(), [&](const DailyIssued& d) {
                    return d.pk == s.pk && d.day == s.day && d.game == *g && d.ranked;
                });
            } else if (!s.offline && !ServiceSigned(pk, *g, *t, gs)) {
                return Refuse(r, 403, "the game number is not this service's");
            }
            // Runs over accepted results only, so a submission that was refused can be sent again
            // with the same game number.
            for (const Submission& earlier : ranked_)
                if (!s.offline && earlier.pk == s.pk && earlier.game == s.game)
                    return Refuse(r, 409, "the game number was ranked already");
        }
        const auto owner = owners_.find(Lower(s.name));
        if (owner != owners_.end() && owner->second != s.pk)
            return Refuse(r, 403, "the name " + s.name + " belongs to another player");
        // Reached only after every check has passed, so a refused result claims no name. An
        // unsigned one claims none either, and anyone may still take its name.
        if (!s.pk.empty()) owners_[Lower(s.name)] = s.pk;
        ranked_.push_back(s);
        // The rank is the order of arrival, not a place by score: the third result accepted gets
        // rank=3 whatever its score.
        r.set_content("OK|rank=" + std::to_string(ranked_.size()), "text/plain");
    }

    void TakeUpload(const httplib::Request& q, httplib::Response& r) {
        std::unique_lock lock(mutex_);
        heard_ += q.target + "\n" + q.body + "\n";
        // Counted ahead of the down and hold checks, so a test can wait until an upload is under
        // way and then act while it is held.
        ++uploadsBegun_;
        if (down_) {
            r.status = 503;
            r.set_content("ERR|busy", "text/plain");
            return;
        }
        if (holding_) {
            // A held upload is never stored, even when it is released in time: it ends in 503, and
            // only a later attempt can succeed.
            released_.wait_for(lock, std::chrono::seconds(20), [this] { return !holding_; });
            // The client went while it was held: nothing arrived.
            r.status = 503;
            return;
        }
        const std::string p = q.get_param_value("p");
        const auto of = std::find_if(ranked_.begin(), ranked_.end(),
                                     [&](const Submission& s) { return s.p == p; });
        // The result must be ranked before its recording comes; an upload that arrives first is
        // refused.
        if (of == ranked_.end()) return Refuse(r, 403, "no result spent that value");
        std::array<uint8_t, crypto_hash_sha256_BYTES> d{};
        crypto_hash_sha256(d.data(), reinterpret_cast<const uint8_t*>(q.body.data()),
                           q.body.size());
        // An unsigned submission named no digest, so any recording is taken for it.
        if (!of->digest.empty() && HexOf(d) != of->digest)
            return Refuse(r, 409, "not the recording of the submission's digest");
        // The same recording again (its first answer lost on the way) is kept once, as the
        // service keeps it.
        const bool again = std::any_of(uploads_.begin(), uploads_.end(), [&](const Upload& u) {
            return u.p == p && u.digest == HexOf(d);
        });
        // A repeat is answered OK like the first, so a client that missed the first answer can
        // finish, while Uploads and the run numbers stay as they were.
        if (!again) uploads_.push_back({p, HexOf(d), q.body.size(), q.body});
        r.set_content("OK", "text/plain");
    }

    httplib::Server server_;
    std::thread thread_;
    // Guards everything below it except the two keys, which are written before the listening
    // thread starts and only read afterwards.
    std::mutex mutex_;
    std::condition_variable released_;
    std::array<uint8_t, 32> servicePk_{};
    std::array<uint8_t, 64> serviceSk_{};
    bool down_ = false, holding_ = false, holdingDaily_ = false, holdingSubmissions_ = false;
    int checks_ = 0, uploadsBegun_ = 0, submissionsBegun_ = 0, stateQuestions_ = 0, pendingFor_ = 0;
    std::string finalState_ = "verified";
    std::vector<uint64_t> issued_;
    // From the name in lower case to the owner's key in hex.
    std::map<std::string, std::string> owners_;
    std::vector<Submission> ranked_;
    std::vector<Upload> uploads_;
    std::vector<std::string> refusals_;
    std::vector<DailyIssued> daily_;
    std::string day_, yesterday_ = R"({"daily":"2027-01-04","results":[]})";
    std::vector<std::string> runs_;
    int boardRequests_ = 0;
    std::string heard_;
};
