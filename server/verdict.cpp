/*
 * Turns the way a verifier process ended into a judgement of the run. Judge sorts by how the child
 * ended, then by its exit code, and after that relies on what it printed, which
 * ParseVerifierOutput reads through FlatJson, a strict reader that gives up at the first thing it
 * does not expect. The verdict text and the exit code have to agree before either counts, and a
 * verified run must then match the stored score and pass WrongGame. An outcome that says nothing
 * about the run comes back with no verdict and a problem text, so the two kinds of failure stay
 * apart. No state outlives a call.
 */
#include "verdict.h"

#include <csignal>
#include <cstring>
#include <map>

namespace scoreserver {

namespace {

// Eighteen nines still fit in 64 signed bits and nineteen do not, so with this bound the sum in
// Integer cannot overflow, nor can its negation.
constexpr std::size_t kMostDigits = 18;

// A reader of one flat JSON object: string, integer, true, false and null values.
class FlatJson {
  public:
    // Other covers true, false and null: the field is known to be there, but its value is not
    // kept.
    struct Value {
        enum class Kind { Other, Text, Number } kind = Kind::Other;
        std::string text;
        std::int64_t number = 0;
    };

    explicit FlatJson(std::string_view text) : text_(text) {}

    // The cursor moves forward and is never reset, so a reader is good for one call.
    std::optional<std::map<std::string, Value>> Object() {
        std::map<std::string, Value> fields;
        Space();
        if (!Take('{')) return std::nullopt;
        Space();
        // An empty object ends here and not in the loop, so a comma before the closing brace, as
        // in {"a":1,}, fails when String finds no quote.
        if (Take('}')) return End(fields);
        for (;;) {
            Space();
            auto key = String();
            Space();
            if (!key || !Take(':')) return std::nullopt;
            Space();
            auto value = Scalar();
            if (!value) return std::nullopt;
            // A repeated key keeps its last value, even one of another kind.
            fields[*key] = std::move(*value);
            Space();
            if (Take('}')) return End(fields);
            if (!Take(',')) return std::nullopt;
        }
    }

  private:
    // Anything but white space after the closing brace voids the whole object. The map is moved
    // out of the caller's local, so the caller must return at once.
    std::optional<std::map<std::string, Value>> End(std::map<std::string, Value>& fields) {
        Space();
        if (at_ != text_.size()) return std::nullopt;
        return std::move(fields);
    }
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Relies on at_ never passing the end of the text, since substr throws beyond it. A longer
    // word such as "trues" matches here, and the object then fails on the "s", which is neither a
    // comma nor a brace.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    std::optional<Value> Scalar() {
        if (at_ >= text_.size()) return std::nullopt;
        char c = text_[at_];
        if (c == '"') {
            auto text = String();
            if (!text) return std::nullopt;
            return Value{Value::Kind::Text, std::move(*text), 0};
        }
        if (c == '-' || (c >= '0' && c <= '9')) return Integer();
        if (Word("true") || Word("false") || Word("null")) return Value{};
        // Nested objects and arrays end up here, and one of them fails the whole object even under
        // a key nobody reads.
        return std::nullopt;
    }
    std::optional<Value> Integer() {
        bool negative = Take('-');
        std::size_t start = at_;
        std::int64_t value = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            // Checked before the digit is added: eighteen are taken, and a nineteenth refuses the
            // number.
            if (at_ - start >= kMostDigits) return std::nullopt;
            value = value * 10 + (text_[at_++] - '0');
        }
        // Fractions and exponents are no part of any field the verifier writes.
        if (at_ == start ||
            (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')))
            return std::nullopt;
        return Value{Value::Kind::Number, {}, negative ? -value : value};
    }
    // Three bytes are enough, as four hex digits reach 0xffff at most. For example, 0xe9 becomes
    // 0xc3 0xa9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"') return out;
            // Without the cast, a signed char would make bytes from 0x80 up negative, and UTF-8
            // text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            char escaped = text_[at_++];
            // The two strings go by the same index: "n" is at 5 in the first, and the line feed is
            // at 5 in the second.
            static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
            if (auto known = kFrom.find(escaped); known != std::string_view::npos) {
                out += kTo[known];
            } else if (escaped == 'u' && at_ + 4 <= text_.size()) {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    char h = text_[at_++];
                    int digit = h >= '0' && h <= '9'   ? h - '0'
                                : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                       : -1;
                    if (digit < 0) return std::nullopt;
                    code = code * 16 + static_cast<unsigned>(digit);
                }
                // Surrogates stand for characters no field of ours holds.
                if (code >= 0xd800 && code <= 0xdfff) return std::nullopt;
                AppendUtf8(out, code);
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Not owned: the text must outlive the reader. The strings in the returned map are copies and
    // do not depend on it.
    std::string_view text_;
    std::size_t at_ = 0;
};

bool IsDivergence(std::string_view verdict) {
    constexpr std::string_view kStart = "diverged at frame ";
    // The bare prefix is turned down here, because the loop below would find no wrong character in
    // an empty number.
    if (!verdict.starts_with(kStart) || verdict.size() == kStart.size()) return false;
    for (char c : verdict.substr(kStart.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

std::string SignalName(int signal) {
    // The name comes without its prefix ("SEGV"), or null for a number that has none.
    const char* name = sigabbrev_np(signal);
    return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

} // namespace

std::optional<VerifierReport> ParseVerifierOutput(std::string_view output) {
    // One line: a line break may end it, none may come inside it.
    std::string_view line = output;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    if (line.find('\n') != std::string_view::npos) return std::nullopt;
    auto fields = FlatJson(line).Object();
    if (!fields) return std::nullopt;
    VerifierReport report;
    using Kind = FlatJson::Value::Kind;
    // A field of the wrong kind counts as absent. The pointer leads into the map, so it holds
    // while fields does.
    auto text = [&](const char* key) -> const std::string* {
        auto found = fields->find(key);
        if (found == fields->end() || found->second.kind != Kind::Text) return nullptr;
        return &found->second.text;
    };
    auto number = [&](const char* key) -> std::optional<std::int64_t> {
        auto found = fields->find(key);
        if (found == fields->end() || found->second.kind != Kind::Number) return std::nullopt;
        return found->second.number;
    };
    const std::string* verdict = text("verdict");
    // The one field a report cannot do without; the others stay empty when absent, and Judge
    // decides whether that matters.
    if (!verdict) return std::nullopt;
    report.verdict = *verdict;
    report.claimedScore = number("claimed_score");
    report.score = number("score");
    report.level = number("level");
    report.frames = number("frames");
    if (const std::string* version = text("version")) report.version = *version;
    if (const std::string* origin = text("origin")) report.origin = *origin;
    if (const std::string* pk = text("pk")) report.pk = *pk;
    if (const std::string* signature = text("game_signature")) report.gameSignature = *signature;
    if (const std::string* day = text("day")) report.day = *day;
    report.dailySeed = number("daily_seed");
    report.game = number("game");
    report.issued = number("issued");
    report.playedMs = number("played_ms");
    return report;
}

namespace {

// Why the recording is not of the submission's game, or nullopt when it is.
std::optional<std::string> WrongGame(const VerifierReport& report, const RunJob& job) {
    if (job.origin == Origin::None) return std::nullopt;
    const bool daily = job.origin == Origin::Daily;
    if (report.origin != (daily ? "daily" : "issued"))
        return daily ? "the recording is not of a daily game"
                     : "the recording is not of a game this service issued";
    if (report.pk != job.pk) return "the recording is of another player's game";
    // An issue time missing from the report is an empty optional, which differs from any number,
    // so it is refused too.
    if (report.game != job.game || report.issued != job.issued)
        return "the recording is of another game than the one sent (game " +
               std::to_string(report.game.value_or(0)) + " issued at " +
               std::to_string(report.issued.value_or(0)) + ")";
    if (report.gameSignature != job.gameSignature)
        return "the recording's game number carries another signature";
    if (daily && (report.day != DateText(job.day) || report.dailySeed != job.dailySeed))
        return "the recording is of another day's game";
    // Issued at 1000 and submitted at 1600, a run may have played up to 605 s: 605000 ms passes,
    // 605001 does not.
    const std::int64_t allowed = job.submitted - job.issued + kPlayedTimeGraceSeconds;
    if (!report.playedMs || *report.playedMs < 0 || *report.playedMs > allowed * 1000)
        return "played for " + std::to_string(report.playedMs.value_or(0) / 1000) +
               " s, longer than the " + std::to_string(job.submitted - job.issued) +
               " s from the game number's issue to the submission";
    return std::nullopt;
}

} // namespace

Judgement Judge(const ChildOutcome& outcome, std::int64_t storedScore, const ChildLimits& limits,
                std::int64_t now) {
    RunJob job;
    job.score = storedScore;
    return Judge(outcome, job, limits, now);
}

Judgement Judge(const ChildOutcome& outcome, const RunJob& job, const ChildLimits& limits,
                std::int64_t now) {
    const std::int64_t storedScore = job.score;
    // A refusal is a verdict on the run, so the problem text stays empty.
    auto refused = [&](std::string why) {
        return Judgement{RunVerdict{CheckState::Refused, std::move(why), now}, {}};
    };
    using End = ChildOutcome::End;
    switch (outcome.end) {
    case End::NotStarted:
        return {std::nullopt, "the verifier did not start: " + outcome.error};
    case End::Stopped:
        return {std::nullopt, "the server stopped while the verifier ran"};
    case End::WallTime:
        return refused("the verifier ran out of time (" + std::to_string(limits.wallSeconds) +
                       " s)");
    case End::TooMuchOutput:
        return refused("the verifier wrote more than " + std::to_string(limits.outputBytes) +
                       " bytes");
    // With a limit of 10 s, a SIGKILL at 9.93 s counts as the CPU limit, while one at 5 s is
    // reported as a crash. SIGXCPU needs no such comparison.
    case End::Signalled:
        // The kernel kills at the limit; the accounting it is read from lags by a tick.
        if (outcome.signal == SIGXCPU ||
            (outcome.signal == SIGKILL && outcome.cpuSeconds + 0.1 >= limits.cpuSeconds))
            return refused("the verifier ran out of CPU time (" +
                           std::to_string(limits.cpuSeconds) + " s)");
        if (outcome.signal == SIGSYS)
            return refused("the verifier crashed (SIGSYS: a system call its sandbox forbids)");
        return refused("the verifier crashed (" + SignalName(outcome.signal) + ")");
    case End::Exited:
        break;
    }
    // Taken before the output is parsed, or a file that could not be read would count against the
    // run as an answer not understood. With no line break in the error text, find gives npos and
    // the whole text is kept.
    if (outcome.code == 2) {
        std::string why = outcome.error.substr(0, outcome.error.find('\n'));
        return {std::nullopt, "the verifier could not read the recording: " + why};
    }
    auto report = ParseVerifierOutput(outcome.output);
    if (!report || (outcome.code != 0 && outcome.code != 1))
        return refused("the verifier's answer was not understood (exit " +
                       std::to_string(outcome.code) + ")");
    std::string line = outcome.output.substr(0, outcome.output.find('\n'));
    // Comes before the scores are compared, since without a replay there is no score to compare.
    if (report->verdict == "other version" && outcome.code == 1)
        return {RunVerdict{CheckState::NotChecked, line, now}, {}};
    if (report->verdict == "verified" && outcome.code == 0) {
        // The presence tests must stay first, as they guard the dereferences after them.
        if (!report->score || !report->claimedScore || *report->score != storedScore ||
            *report->claimedScore != storedScore)
            return refused("scores differ: stored " + std::to_string(storedScore) + ", " + line);
        if (auto wrong = WrongGame(*report, job)) return refused(*wrong + ": " + line);
        return {RunVerdict{CheckState::Verified, line, now}, {}};
    }
    if ((IsDivergence(report->verdict) || report->verdict.starts_with("invalid: ")) &&
        outcome.code == 1)
        return refused(line);
    // Left for a verdict of unknown wording, or one whose exit code contradicts it, such as
    // "verified" with exit 1.
    return refused("the verifier's answer was not understood (exit " +
                   std::to_string(outcome.code) + "): " + line);
}

} // namespace scoreserver
