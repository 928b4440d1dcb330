/*
 * Checks the sending of a score, from the texts exchanged with the service up to a finished run.
 * The ScoreRequest tests call the text functions directly, with no network. The ScoreClient tests
 * put a real client against a service on the loopback address: set the service's answer, call
 * Start, wait until Running turns false, take the outcome, then compare it with the requests the
 * service recorded. The run goes on beside the test, so the waits are loops with a bound. One
 * further test loads libcurl by file name.
 */
#include "scores/score_client.h"

#include "scores/codec.h"
#include "scores/curl_library.h"
#include "scores/score_request.h"

#include "scores/loopback_service.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using scores::SendOutcome;

// Short enough to keep the failing cases quick, long enough for a loopback reply.
scores::FetchLimits ShortLimits() {
    // The last value is the longest reply accepted, in bytes: further down a reply of 65536 bytes
    // passes and one of 65547 fails.
    return {300ms, 600ms, 64 * 1024};
}

// A loopback port that nothing listens on.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays zero from the braces above, which asks the system to choose a free one.
    // getsockname then reads back which it was, and the socket is closed without ever listening.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this length as the room it has and writes back the length used, so it must
    // be set beforehand.
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Waits, bounded, for the run to end and returns its outcome.
std::optional<scores::SendResult> FinishWithResult(scores::ScoreClient& client) {
    // At most 3000 waits of 5 ms, 15 seconds in all. A run still going after that yields no
    // outcome, and the caller's comparison fails instead of the test hanging.
    for (int i = 0; i < 3000 && client.Running(); ++i) std::this_thread::sleep_for(5ms);
    return client.TakeOutcome();
}
// Drops the rank and the reason for tests that look at the outcome alone. An empty optional equals
// no SendOutcome, so a missing result cannot pass for one.
std::optional<SendOutcome> Finish(scores::ScoreClient& client) {
    const auto result = FinishWithResult(client);
    if (!result) return std::nullopt;
    return result->outcome;
}

// The last two members are empty, so this submission carries no recording. The test that needs one
// copies it and fills in run.
const scores::ScoreSubmission kAda{"Ada", 12345, "Peru", {}, {}};

TEST(ScoreRequest, TheCheckValueIsTheFifthField) {
    // Fields are counted with OK as the first: in "OK|a|b|c|d|e" the fifth is d. It counts only
    // when another bar closes it, so "OK|a|b|c|d" gives an empty value. Empty fields keep their
    // place, which is why "OK||||x|y|z" gives x.
    const struct {
        const char* reply;
        const char* p;
    } cases[] = {{"OK|a|b|c|d|e", "d"}, {"OK|a|b|c|d", ""},     {"OK", ""},
                 {"OK|a|b|c||e", ""},   {"OK|1|2|3|42|", "42"}, {"OK||||x|y|z", "x"}};
    for (auto c : cases) EXPECT_EQ(scores::CheckValue(c.reply), c.p) << c.reply;
}

// Only the first two characters decide, in capitals and with nothing before them. So "OKAY"
// passes, while " OK" and "ok|a|b" do not.
TEST(ScoreRequest, OnlyARepliesBeginningWithOkPass) {
    for (const char* ok : {"OK", "OK|a", "OKAY"}) EXPECT_TRUE(scores::CheckReplyAccepted(ok)) << ok;
    for (const char* bad : {"", "O", "ok|a|b", " OK", "ERR", "K"})
        EXPECT_FALSE(scores::CheckReplyAccepted(bad)) << bad;
}

TEST(ScoreRequest, SubmissionIsPaddedToAMultipleOfFive) {
    // Up to and including "|z=" this text is 48 characters long.
    const std::string text = scores::SubmissionText("Bob", 1500, "d", "Peru");
    // Two zeros follow "z=" because 48 characters need two more to reach 50.
    EXPECT_EQ(text, "type=0|name=Bob|score=1500|key=" + std::string(1, scores::ScoreKeyChar) +
                        "|p=d|add=Peru|z=00");
    EXPECT_EQ(text.size(), 50u);
    // Every five characters become eight: 50 / 5 * 8 = 80. The padding lets the text divide evenly
    // into such groups.
    EXPECT_EQ(scores::EncodeText(text).size(), 80u);
    // 50 characters up to "|z=": no zeros.
    const std::string even = scores::SubmissionText("Bobby", 1500, "d", "Peru");
    EXPECT_TRUE(even.ends_with("|add=Peru|z=")) << even;
    EXPECT_EQ(even.size(), 50u);
    // The names are 0, 1, 2, 3, 4 and 10 characters long, so every remainder of a division by five
    // occurs and each amount of padding, none to four, is needed once at least.
    for (const char* name : {"", "A", "Ab", "Abc", "Abcd", "Maximilian"})
        EXPECT_EQ(scores::SubmissionText(name, 7, "", "").size() % 5, 0u) << name;
}

TEST(ScoreRequest, RequestsGoToTheServicePath) {
    // The path is joined straight to the service's address, which must therefore not end in a
    // slash. ParseServiceUrl, tested next, removes any.
    EXPECT_EQ(scores::CheckRequestUrl("http://127.0.0.1:8642"),
              "http://127.0.0.1:8642/cgi/version.pl?version&prg=Korvanta");
    EXPECT_EQ(scores::SubmissionRequestUrl("https://h", "Q7m"),
              "https://h/cgi/version.pl?hs&prg=Korvanta&inf=Q7m");
}

TEST(ScoreRequest, OnlyHttpAndHttpsServicesAreAccepted) {
    // What is kept has a lower-case scheme and no slash at the end, however many were given. A
    // port and a bracketed IPv6 address stay as they were.
    const struct {
        const char* given;
        const char* kept;
    } good[] = {{"http://127.0.0.1:8642", "http://127.0.0.1:8642"},
                {"https://scores.example.org/", "https://scores.example.org"},
                {"HTTP://[::1]:8642//", "http://[::1]:8642"}};
    for (auto c : good) EXPECT_EQ(scores::ParseServiceUrl(c.given), c.kept) << c.given;
    // Refused are other schemes, an address with no scheme, one with no host and one with a space
    // in it.
    for (const char* bad : {"ftp://127.0.0.1", "file:///etc/passwd", "127.0.0.1:8642", "http://",
                            "http:///path", "javascript:alert(1)", "", "http://a b"}) {
        // Declared inside the loop, so every refused address must give its own reason and none can
        // pass on the text left by the one before.
        std::string why;
        EXPECT_FALSE(scores::ParseServiceUrl(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(ScoreClient, SendsTheEncodedResultWithTheFifthFieldAsCheckValue) {
    LoopbackService service;
    const struct {
        const char* reply;
        const char* p;
    } cases[] = {{"OK|a|b|c|d|e", "d"}, {"OK|a|b|c|d", ""}, {"OK", ""}};
    for (auto c : cases) {
        SCOPED_TRACE(c.reply);
        service.Answer(c.reply);
        // The service keeps its requests from case to case, so this case's own are found by
        // counting from here.
        const size_t before = service.Requests().size();
        scores::ScoreClient client({service.Url(), ShortLimits()});
        ASSERT_TRUE(client.Start(kAda));
        EXPECT_EQ(Finish(client), SendOutcome::Sent);
        const auto requests = service.Requests();
        // One run makes exactly two requests, first the check and then the submission. It has to
        // be this order, because the submission contains the check value from the first reply.
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_TRUE(requests[before].check);
        const auto& submission = requests[before + 1];
        // Decoding gives back the text that was encoded, padding included, so it can be compared
        // with SubmissionText for the expected check value.
        const auto decoded = scores::DecodeText(submission.inf);
        ASSERT_TRUE(decoded) << submission.inf;
        EXPECT_EQ(*decoded, scores::SubmissionText("Ada", 12345, c.p, "Peru"));
        for (const auto& r : requests) EXPECT_EQ(r.userAgent, "Korvanta/" KORVANTA_VERSION);
    }
}

TEST(ScoreClient, AFailedCheckEndsInConnectFailedWithoutASubmission) {
    LoopbackService service;
    // The first case has a body that would be accepted, so its status alone must fail it. The last
    // is 11 + 65536 = 65547 bytes, over the limit although it begins with OK.
    const struct {
        const char* why;
        std::string reply;
        int status;
    } cases[] = {{"refused with an error status", "OK|a|b|c|d|e", 503},
                 {"answers ERR", "ERR", 200},
                 {"answers nothing", "", 200},
                 {"answers lower case", "ok|a|b|c|d|e", 200},
                 {"answers more than 64 KB", "OK|a|b|c|d|" + std::string(64 * 1024, 'x'), 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        service.Answer(c.reply, c.status);
        scores::ScoreClient client({service.Url(), ShortLimits()});
        ASSERT_TRUE(client.Start(kAda));
        EXPECT_EQ(Finish(client), SendOutcome::ConnectFailed);
    }
    // Looks at the requests of all five cases together: each is a check, so no submission went out
    // after a failed one.
    for (const auto& r : service.Requests()) EXPECT_TRUE(r.check);
}

TEST(ScoreClient, AReplyOfExactly64KBPasses) {
    LoopbackService service;
    std::string reply = "OK|a|b|c|d|";
    // Fills the reply up to 65536 bytes in total, counting the 11 already there. The limit itself
    // is still allowed.
    reply.resize(64 * 1024, 'x');
    service.Answer(reply);
    scores::ScoreClient client({service.Url(), ShortLimits()});
    ASSERT_TRUE(client.Start(kAda));
    EXPECT_EQ(Finish(client), SendOutcome::Sent);
}

TEST(ScoreClient, AServiceThatIsDownOrSilentEndsInConnectFailed) {
    {
        // Here the connection is refused, since nothing listens on the port. The second half has a
        // service that takes the request and never replies, so the time-out has to end the run.
        scores::ScoreClient client(
            {"http://127.0.0.1:" + std::to_string(ClosedPort()), ShortLimits()});
        ASSERT_TRUE(client.Start(kAda));
        EXPECT_EQ(Finish(client), SendOutcome::ConnectFailed);
    }
    LoopbackService service;
    service.FallSilent();
    scores::ScoreClient client({service.Url(), ShortLimits()});
    ASSERT_TRUE(client.Start(kAda));
    EXPECT_EQ(Finish(client), SendOutcome::ConnectFailed);
    // Shows that the request did reach the service, so the failure came from its silence and not
    // from a failed connection.
    EXPECT_TRUE(service.CheckArrived());
}

TEST(ScoreRequest, SubmissionRepliesGiveTheRankOrTheReason) {
    // A rank of 0 stands for none given. A negative, unreadable or overflowing rank also becomes 0
    // and the result still counts as accepted. The reason is the text after "ERR|", with each
    // control character turned into a space, or the whole reply when it has no such beginning.
    const struct {
        const char* reply;
        bool accepted;
        int rank;
        const char* reason;
    } cases[] = {{"OK", true, 0, ""},
                 {"OK|rank=7", true, 7, ""},
                 {"OK|rank=0", true, 0, ""},
                 {"OK|rank=-3", true, 0, ""},
                 {"OK|rank=x", true, 0, ""},
                 {"OK|rank=99999999999999", true, 0, ""},
                 {"ERR|bad check value", false, 0, "bad check value"},
                 {"ERR|two\nlines\x7f", false, 0, "two lines "},
                 {"ERR|", false, 0, "no reason given"},
                 {"", false, 0, "no reason given"},
                 {"<html>busy</html>", false, 0, "<html>busy</html>"}};
    for (auto c : cases) {
        const auto r = scores::ReadSubmissionReply(c.reply);
        EXPECT_EQ(r.accepted, c.accepted) << c.reply;
        EXPECT_EQ(r.rank, c.rank) << c.reply;
        EXPECT_EQ(r.reason, c.reason) << c.reply;
    }
    // A long reason is cut to 200 characters, so the service cannot fill the dialog or the log
    // with its text.
    EXPECT_EQ(scores::ReadSubmissionReply("ERR|" + std::string(5000, 'x')).reason.size(), 200u);
}

TEST(ScoreClient, TheServicesAnswerToTheSubmissionDecidesTheOutcome) {
    LoopbackService service;
    const struct {
        const char* reply;
        scores::SendResult result;
    } cases[] = {{"OK", {SendOutcome::Sent, 0, ""}},
                 {"OK|rank=12", {SendOutcome::Sent, 12, ""}},
                 {"ERR|check value used", {SendOutcome::Refused, 0, "check value used"}}};
    // The answer to the check stays the same throughout, so only the answer to the submission can
    // change the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        service.AnswerSubmission(c.reply);
        scores::ScoreClient client({service.Url(), ShortLimits()});
        ASSERT_TRUE(client.Start(kAda));
        EXPECT_EQ(FinishWithResult(client), c.result);
    }
    // No answer to the submission: it may not have arrived, so it is not called sent.
    service.FallSilentOnSubmission();
    // The check is still answered here. Only the second request of the run meets silence.
    scores::ScoreClient client({service.Url(), ShortLimits()});
    ASSERT_TRUE(client.Start(kAda));
    EXPECT_EQ(Finish(client), SendOutcome::ConnectFailed);
}

TEST(ScoreClient, AKnownSubmissionGoesAgainWithoutANewCheck) {
    LoopbackService service;
    scores::ScoreClient first({service.Url(), ShortLimits()});
    ASSERT_TRUE(first.Start(kAda));
    EXPECT_EQ(Finish(first), SendOutcome::Sent);
    // The client still holds the submission after its run and outcome are over, so that a caller
    // can keep it and send it again.
    const auto sent = first.Submission();
    ASSERT_TRUE(sent);
    ASSERT_EQ(service.Requests().size(), 2u);
    EXPECT_EQ(service.Requests()[1].inf, sent->inf);

    // The score and name given are not used: the earlier submission goes as it was.
    scores::ScoreClient again({service.Url(), ShortLimits()});
    ASSERT_TRUE(again.Start({"Bob", 1, "Chad", {}, {}}, *sent));
    EXPECT_EQ(Finish(again), SendOutcome::Sent);
    const auto requests = service.Requests();
    // Two requests from the first client and one from the second, which skipped the check and sent
    // the earlier text unchanged.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[2].check);
    EXPECT_EQ(requests[2].inf, sent->inf);
    EXPECT_EQ(again.Submission(), sent);
}

TEST(ScoreClient, ATakenResultsRecordingIsPostedTiedToItsCheckValue) {
    LoopbackService service;
    // The fifth field, "a/b c&d", has a slash, a space and an ampersand. Unescaped, the ampersand
    // would end the parameter early in the address.
    service.Answer("OK|Korvanta|1|600|a/b c&d|");
    scores::ScoreSubmission ada = kAda;
    // A zero byte and a 255 are included because handling the recording as ordinary text would cut
    // or change it.
    ada.run = {'K', 'R', 'U', 'N', 0, 255, 7};
    scores::ScoreClient client({service.Url(), ShortLimits()});
    ASSERT_TRUE(client.Start(ada));
    EXPECT_EQ(Finish(client), SendOutcome::Sent);
    const auto posts = service.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].p, "a/b c&d") << "escaped in the address, whole at the service";
    // The length is given because the zero byte would otherwise end the expected string after four
    // characters.
    EXPECT_EQ(posts[0].body, std::string("KRUN\0\xff\x07", 7));
    EXPECT_EQ(posts[0].contentType, "application/octet-stream");

    // Refused, or with no recording: nothing is posted. A refused post leaves the result sent.
    service.AnswerSubmission("ERR|no");
    ASSERT_TRUE(client.Start(ada));
    EXPECT_EQ(Finish(client), SendOutcome::Refused);
    service.AnswerSubmission("OK");
    ASSERT_TRUE(client.Start(kAda));
    EXPECT_EQ(Finish(client), SendOutcome::Sent);
    // Still the one post from before: neither the refused result nor the one without a recording
    // added another.
    EXPECT_EQ(service.Posts().size(), 1u);
    service.AnswerPost("ERR|too big", 413);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(client.Start(ada));
    EXPECT_EQ(Finish(client), SendOutcome::Sent);
    for (int i = 0; i < 400 && client.Running(); ++i) std::this_thread::sleep_for(5ms);
    // The outcome stays Sent, so the message on stderr is what tells that the recording was
    // refused.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("recording was not taken"),
              std::string::npos);
    EXPECT_EQ(service.Posts().size(), 2u);
}

// libcurl is loaded when the client first sends: a missing one is an error that names it,
// and the library the game loads has every call the client makes.
TEST(CurlLibrary, LoadsWithEveryCallOrSaysWhichFileIsMissing) {
    std::string error;
    EXPECT_FALSE(scores::LoadCurl("libkorvanta-no-such-curl.so.4", error));
    EXPECT_NE(error.find("libkorvanta-no-such-curl.so.4"), std::string::npos) << error;
    // Emptied so that a message shown below belongs to the second load.
    error.clear();
    auto curl = scores::LoadCurl(scores::kCurlLibrary, error);
    ASSERT_TRUE(curl) << error;
    EXPECT_TRUE(curl->started);
    CURL* easy = curl->easy_init();
    ASSERT_NE(easy, nullptr);
    // An older libcurl answers an option it does not know with an error code, so this checks the
    // loaded library's abilities as well as the call. The two schemes are those ParseServiceUrl
    // accepts.
    EXPECT_EQ(curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"), CURLE_OK);
    curl->easy_cleanup(easy);
}

TEST(ScoreClient, RunsNeverOverlapAndEachYesStartsANewOne) {
    LoopbackService service;
    // Silence keeps the first run going until its time-out, long enough for the second Start and
    // the early TakeOutcome to meet it.
    service.FallSilent();
    scores::ScoreClient client({service.Url(), ShortLimits()});
    ASSERT_TRUE(client.Start(kAda));
    // A Start during a run is turned down and leaves that run alone, which still ends with its own
    // outcome below.
    EXPECT_FALSE(client.Start(kAda));
    EXPECT_FALSE(client.TakeOutcome());
    EXPECT_EQ(Finish(client), SendOutcome::ConnectFailed);
    EXPECT_FALSE(client.TakeOutcome()); // taken once
    ASSERT_TRUE(client.Start(kAda));
    EXPECT_EQ(Finish(client), SendOutcome::ConnectFailed);
}

TEST(ScoreClient, ClosingDuringARunEndsItAtOnce) {
    LoopbackService service;
    service.FallSilent();
    // The time-outs the game uses: closing must not wait for them.
    auto client =
        std::make_unique<scores::ScoreClient>(scores::ScoreClientConfig{service.Url(), {}});
    ASSERT_TRUE(client->Start(kAda));
    // Waits up to two seconds for the check to arrive, so that the client is closed with a request
    // under way. Closed earlier, it might have had nothing to interrupt.
    for (int i = 0; i < 1000 && !service.CheckArrived(); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(service.CheckArrived());
    ASSERT_TRUE(client->Running());
    const auto start = std::chrono::steady_clock::now();
    // Runs the destructor, which has to end the run before it returns. The time it takes is what
    // is measured.
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(ScoreClient, AStoppedRunLeavesNoOutcome) {
    LoopbackService service;
    service.FallSilent();
    scores::ScoreClient client({service.Url(), {}});
    ASSERT_TRUE(client.Start(kAda));
    client.Stop();
    // A stopped run gives nothing at all, not ConnectFailed, so no dialog can open for a sending
    // that was called off.
    EXPECT_FALSE(Finish(client));
    EXPECT_FALSE(client.Running());
}

} // namespace
