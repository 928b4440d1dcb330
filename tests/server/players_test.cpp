// Players on the wire (docs/players.md), on both databases: the game numbers the service
// signs, the submissions their players sign, a game that ranks once, names that belong to
// the key that first stored a result under them, offline games, and each player's best.
#include "digest.h"
#include "players.h"
#include "query.h"
#include "server_fixture.h"
#include "signing_key.h"

#include <functional>
#include <set>

namespace {

using scoretest::Backend;
using scoretest::GameTicket;
using scoretest::LiveService;
using scoretest::SignedSubmission;
using scoretest::TestPlayer;

using scoretest::Generous;

// How many times `what` stands in `text`.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search goes on one character after each match, not after its end, so overlapping matches
    // count separately: "aa" stands twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The base supplies `database`, one backend for each run of a test. There is no shared service:
// each test builds its own LiveService, because the first one needs tight limits and the others
// Generous(), and passes it to these helpers.
class PlayersTest : public scoretest::OnEachDatabase {
  protected:
    // `extra` is appended to the query as it stands, so it must begin with "&" and be
    // percent-encoded already.
    std::string Json(LiveService& live, const std::string& extra = "") {
        return live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&format=json" + extra)->body;
    }
    // What another service on the same database, one that shows verified results only,
    // answers to `target`.
    std::string VerifiedOnly(LiveService& live, const std::string& target) {
        // The strict service exists for this one call and reads the storage of `live`, so it
        // answers from what the test has stored so far. Handle is called directly, with no
        // connection to take an address from, which is why one is passed in.
        scoreserver::ServiceSettings settings = Generous();
        settings.requireVerified = true;
        settings.signingKey = live.signingKey;
        scoreserver::ScoreService strict(*live.storage, settings);
        auto reply = strict.Handle(scoreserver::ParseTarget(target).query,
                                   *scoreserver::ParseIp("127.0.0.1"));
        return std::string(reply.Body());
    }
    // Names are compared exactly here, so "Old" and "OLD" are different results. Only the latest
    // 100 are searched. A miss fails the test without stopping it, and the caller goes on with id
    // 0.
    std::int64_t IdOf(LiveService& live, const std::string& name, long long score) {
        for (const auto& result : live.storage->Latest(100))
            if (result.name == name && result.score == score) return result.id;
        ADD_FAILURE() << name << " " << score << " is not stored";
        return 0;
    }
};

// Follows a game number from the service's public key to a signature the player can check, then
// the two limits, the ban, malformed keys and a restart. The order matters: the limit checks rely
// on exactly how many requests came before them.
TEST_P(PlayersTest, GameNumbersAreTheServicesOwnSignedAndLimited) {
    scoreserver::ServiceSettings settings;
    // Six for an address and three for a key keep the two refusals apart. Ada's three numbers
    // reach her own limit; her refused fourth request and Bob's two bring the address to six, so
    // Bob's third is refused for the address although his key has had only two.
    settings.games = {6, 60, 60};
    settings.keyGames = {3, 60, 60};
    LiveService live(database.Location(), settings);
    auto key = live.Get("/cgi/version.pl?servicekey&prg=Korvanta");
    ASSERT_TRUE(key);
    ASSERT_EQ(key->body, "OK|" + scoreserver::Hex(live.signingKey->PublicKey()));
    // The 32 is a length in bytes, so 64 digits are read after "OK|". The checks below use this
    // key, as it came over the wire, and not the service's own object, so they hold for a client
    // that knows only the reply.
    const std::string servicePublic = *scoreserver::FromHex(key->body.substr(3), 32);

    TestPlayer ada, bob;
    std::set<std::int64_t> numbers;
    for (int i = 0; i < 3; ++i) {
        GameTicket ticket = live.Game(ada);
        EXPECT_EQ(ticket.issued, live.now.load()) << "the service's clock";
        auto signature = scoreserver::FromHex(ticket.signature, 64);
        ASSERT_TRUE(signature);
        EXPECT_TRUE(scoreserver::SignatureHolds(
            *signature, scoreserver::GameNumberMessage(ada.PublicKey(), ticket.game, ticket.issued),
            servicePublic));
        EXPECT_FALSE(scoreserver::SignatureHolds(
            *signature, scoreserver::GameNumberMessage(bob.PublicKey(), ticket.game, ticket.issued),
            servicePublic))
            << "a number is signed for its key alone";
        numbers.insert(ticket.game);
        // Moving the clock gives each ticket a different issue time, so a service that repeated
        // its first time would fail the check above.
        live.now += 7;
    }
    EXPECT_EQ(numbers.size(), 3u) << "every number is new";
    auto limited = live.Get(ada.GameTarget());
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(limited->body, "ERR|too many games for this player");
    numbers.insert(live.Game(bob).game);
    numbers.insert(live.Game(bob).game);
    auto address = live.Get(bob.GameTarget());
    EXPECT_EQ(address->status, 429);
    EXPECT_EQ(address->body, "ERR|too many games") << "six from one address";
    EXPECT_EQ(numbers.size(), 5u);

    // The address has just been answered with 429, so an hour passes before the ban is tried: the
    // refusal expected next is the ban's 403.
    live.now += 3600;
    live.storage->AddBan({"key", bob.Pk()}, live.now);
    EXPECT_EQ(live.Get(bob.GameTarget())->status, 403);
    // These are an empty key, letters that are not hexadecimal, one digit too few, capitals, and
    // 64 good digits followed by an encoded zero byte. The last shows that the whole decoded value
    // is measured, not just the part before the zero.
    for (const std::string& pk : {std::string(), std::string("xyz"), std::string(63, 'a'),
                                  std::string(64, 'A'), std::string(64, 'a') + "%00"}) {
        auto bad = live.Get("/cgi/version.pl?game&prg=Korvanta&pk=" + pk);
        EXPECT_EQ(bad->status, 400) << pk;
        EXPECT_EQ(bad->body, "ERR|pk must be 64 lower-case hexadecimal digits") << pk;
    }
    // Numbers are taken in blocks: a service that starts again goes on past its last block.
    std::int64_t most = *numbers.rbegin();
    // The first storage is closed before the database is opened again, as at a restart. From here
    // on only `storage` may be used, since `live` has lost its own.
    live.storage.reset();
    auto storage = scoreserver::OpenStorage(database.Location(), 1);
    EXPECT_GT(storage->ReserveGameNumbers(10), most);
    // The call returns the key the database holds, not the one passed in, so a caller can tell
    // that its own key is a different one.
    EXPECT_EQ(storage->RecordServiceKey("first"), "first");
    EXPECT_EQ(storage->RecordServiceKey("second"), "first")
        << "the database keeps the first service key it saw";
}

// One honest submission is altered in one respect per case, and each altered copy must be refused
// for the expected reason without leaving a trace. The honest one is sent only afterwards, which
// proves that no refusal spent its check value or its game number.
TEST_P(PlayersTest, AResultCountsOnlyAsItsPlayerSignedItOnANumberIssuedToThem) {
    LiveService live(database.Location(), Generous());
    TestPlayer ada, eve;
    const std::string run = "the recording of Ada's game";
    const GameTicket ticket = live.Game(ada);
    // `p` belongs to the honest submission. `otherP` serves as the swapped value in a case below
    // and later as the fresh value for sending the same game again.
    const std::string p = live.Check(), otherP = live.Check();
    const SignedSubmission honest = ada.Sign(ticket, "Ada", 500, p, "Peru", run);
    const scoreserver::SigningKey otherService = scoreserver::SigningKey::Generate();

    // The cases also fix the order of the checks. A malformed field is reported though the
    // signature no longer fits either, so form comes first. A changed game number that is not
    // signed again is reported as a bad signature, so the signature comes before the number's
    // issue.
    const std::string badSignature = "ERR|the submission's signature does not hold";
    const std::string notIssued =
        "ERR|the game number was not issued by this service to this player";
    const std::string malformed = "ERR|malformed player fields";
    struct Case {
        const char* what;
        std::function<void(SignedSubmission&)> change;
        int status;
        std::string body;
    };
    // Signs the fields as they now stand with Ada's key. A case that calls this gets past the
    // signature check, so what refuses it is the game number.
    auto resign = [&](SignedSubmission& s) { s.signature = ada.SignatureOf(s); };
    const Case cases[] = {
        {"another name", [](auto& s) { s.name = "Eva"; }, 403, badSignature},
        {"another score", [](auto& s) { s.score = "5000"; }, 403, badSignature},
        {"another country", [](auto& s) { s.country = "Chile"; }, 403, badSignature},
        {"another check value", [&](auto& s) { s.p = otherP; }, 403, badSignature},
        {"another recording", [](auto& s) { s.digest = scoreserver::Sha256Hex("x"); }, 403,
         badSignature},
        {"another game", [](auto& s) { s.game = std::to_string(std::stoll(s.game) + 1); }, 403,
         badSignature},
        {"another time", [](auto& s) { s.issued = std::to_string(std::stoll(s.issued) - 1); }, 403,
         badSignature},
        {"signed by another key", [&](auto& s) { s.signature = eve.SignatureOf(s); }, 403,
         badSignature},
        {"another key sending the player's number",
         [&](auto& s) {
             // Key and signature are both Eve's and agree with each other. What fails is the
             // service's signature on the number, which was made for Ada's key.
             s.pk = eve.Pk();
             s.signature = eve.SignatureOf(s);
         },
         403, notIssued},
        {"a number it made up",
         [&](auto& s) {
             s.game = "424242";
             resign(s);
         },
         403, notIssued},
        {"a number moved in time",
         [&](auto& s) {
             // The issue time is part of what the service signed, so a player cannot move it back
             // a day to make a long run look possible.
             s.issued = std::to_string(std::stoll(s.issued) - 86400);
             resign(s);
         },
         403, notIssued},
        {"a number another service signed",
         [&](auto& s) {
             // Player, number and time are all right here; only the signing service is wrong.
             s.gameSignature = scoreserver::Hex(otherService.Sign(
                 scoreserver::GameNumberMessage(ada.PublicKey(), ticket.game, ticket.issued)));
             resign(s);
         },
         403, notIssued},
        {"a key that is not hexadecimal", [](auto& s) { s.pk = std::string(64, 'g'); }, 400,
         malformed},
        {"a game number with a sign", [](auto& s) { s.game = "-" + s.game; }, 400, malformed},
        {"a game number with a leading zero", [](auto& s) { s.game = "0" + s.game; }, 400,
         malformed},
        {"no time", [](auto& s) { s.issued = ""; }, 400, malformed},
        {"a short service signature", [](auto& s) { s.gameSignature.pop_back(); }, 400, malformed},
        {"a digest in capitals",
         [](auto& s) {
             for (char& c : s.digest) c = static_cast<char>(std::toupper(c));
         },
         400, malformed},
        {"no signature", [](auto& s) { s.signature.clear(); }, 400, malformed},
    };
    for (const auto& c : cases) {
        // Each case starts from a new copy, so changes do not add up. They nearly all carry the
        // same check value `p`, which must still be unspent when the honest submission uses it.
        SignedSubmission changed = honest;
        c.change(changed);
        auto reply = live.Get(changed.Target());
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, c.status) << c.what;
        EXPECT_EQ(reply->body, c.body) << c.what;
    }
    EXPECT_EQ(live.storage->ResultCount(), 0);

    auto stored = live.Get(honest.Target());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->body, "OK|rank=1");
    auto rows = live.storage->Latest(10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pk, ada.Pk());
    EXPECT_EQ(rows[0].origin, scoreserver::Origin::Issued);
    EXPECT_EQ(rows[0].game, ticket.game);
    EXPECT_EQ(rows[0].issued, ticket.issued);
    EXPECT_EQ(rows[0].digest, scoreserver::Sha256Hex(run));
    // Sent again on its check value (the game cannot know whether the first arrived): the
    // same answer, stored once. On a fresh one: the game ranked already.
    EXPECT_EQ(live.Get(honest.Target())->body, "OK|rank=1");
    // The check value is fresh, so the 409 can only come from the game number, which the first
    // submission used up.
    auto again = live.Get(ada.Sign(ticket, "Ada", 500, otherP, "Peru", run).Target());
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(again->body, "ERR|that game was ranked already");
    auto lower = live.Get(ada.Sign(ticket, "Ada", 50, otherP, "Peru", run).Target());
    EXPECT_EQ(lower->body, "ERR|that game was ranked already") << "a lower score of it too";
    EXPECT_EQ(live.storage->ResultCount(), 1);
    // The refused value was not spent: the player's next game takes it.
    EXPECT_EQ(live.Get(ada.Sign(live.Game(ada), "Ada", 50, otherP, "Peru", run).Target())->body,
              "OK|rank=1");
}

// Follows a name from its first holder through refusals, release by the operator and a new holder,
// then bans that holder. The steps build on each other: who may use "Ada" at any point depends on
// the sends before it.
TEST_P(PlayersTest, ANameBelongsToTheFirstKeyThatStoredAResultUnderIt) {
    LiveService live(database.Location(), Generous());
    TestPlayer ada, eve;
    // Each send takes a new game number, and a new check value unless one is given, so the name is
    // the only thing left to refuse. All scores are 100: an earlier tie by another player ranks
    // ahead, while the player's own does not count. Thus "aDA" is first after "Ada", but Ada's
    // next result after Eve's is second.
    auto send = [&](const TestPlayer& who, const std::string& name, const std::string& p = "") {
        const GameTicket ticket = live.Game(who);
        return live
            .Get(who.Sign(ticket, name, 100, p.empty() ? live.Check() : p, "Peru", "r").Target())
            ->body;
    };
    EXPECT_EQ(send(ada, "Ada"), "OK|rank=1");
    EXPECT_EQ(send(eve, "ADA"), "ERR|the name ADA belongs to another player");
    EXPECT_EQ(live.Submit("ada", 100, "Peru")->body, "ERR|the name ada belongs to another player")
        << "an older game, without a key";
    EXPECT_EQ(live.Submit("ada", 100, "Peru")->status, 403);
    EXPECT_EQ(send(ada, "aDA"), "OK|rank=1") << "its key's, in any case";
    EXPECT_EQ(send(ada, "Ace"), "OK|rank=1") << "a key may hold several names";
    // The player is told and types another name: the check value was not spent.
    const std::string p = live.Check();
    EXPECT_EQ(send(eve, "Ada", p), "ERR|the name Ada belongs to another player");
    EXPECT_EQ(send(eve, "Eve", p), "OK|rank=2");
    // No one holds the name of results sent with none.
    EXPECT_EQ(send(ada, ""), "OK|rank=2");
    EXPECT_EQ(send(eve, ""), "OK|rank=2");
    EXPECT_EQ(send(eve, "anonymous"), "OK|rank=2");
    EXPECT_EQ(live.Submit("", 5, "Peru")->body.substr(0, 2), "OK");

    // The operator frees a name: the next key to store a result under it holds it.
    EXPECT_TRUE(live.storage->ReleaseName("ADA"));
    // The release above was asked for as "ADA", so names are matched here without regard to case,
    // and the answer tells whether anyone held the name.
    EXPECT_FALSE(live.storage->ReleaseName("Ada")) << "free already";
    EXPECT_FALSE(live.storage->ReleaseName("Nobody"));
    EXPECT_EQ(send(eve, "Ada"), "OK|rank=2");
    EXPECT_EQ(send(ada, "Ada"), "ERR|the name Ada belongs to another player");
    // A banned key gets no number and sends nothing, whatever the name.
    const GameTicket before = live.Game(eve);
    // The number `before` had to be taken ahead of the ban, since a banned key is given none. With
    // a good number and a good signature, the submissions below can only fail because of the ban.
    live.storage->AddBan({"key", eve.Pk()}, live.now);
    EXPECT_EQ(live.Get(eve.GameTarget())->body, "ERR|refused by the operator");
    // By now Eve holds "Ada" herself and no one holds "Newname"; the same answer to both shows
    // that the ban is reported whichever name is sent.
    for (const char* name : {"Ada", "Newname"})
        EXPECT_EQ(live.Get(eve.Sign(before, name, 100, live.Check(), "Peru", "r").Target())->body,
                  "ERR|refused by the operator");
    // Eve's refused attempt did not claim the name, so it is still free for Ada.
    EXPECT_EQ(send(ada, "Newname"), "OK|rank=2");
}

// An offline number carries no signature of the service, so the result is accepted and ranked but
// can never become verified. The test follows it through the list, the upload, the queue and a
// request to check it again, then looks for it where only verified results are shown.
TEST_P(PlayersTest, AnOfflineGameIsKeptMarkedOfflineAndNeverShownWhereOnlyVerifiedRunsAre) {
    LiveService live(database.Location(), Generous());
    TestPlayer ada, bob;
    const GameTicket offline = TestPlayer::Offline(123456789, live.now - 600);
    auto sent = live.SubmitAs(ada, "Ada", 700, "Peru", "Ada's offline run", offline);
    ASSERT_EQ(sent.reply->body, "OK|rank=1");
    std::string json = Json(live);
    // The date can be written out because it comes from the test's clock and not from the
    // system's.
    EXPECT_NE(json.find("\"name\":\"Ada\",\"country\":\"Peru\",\"score\":700,\"date\":"
                        "\"2027-01-15\",\"check\":\"offline\",\"player\":\"" +
                        ada.Pk() + "\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(live.Get("/cgi/version.pl?prg=Korvanta&show&type=0")->body.find(">offline<"),
              std::string::npos);
    // Its recording is kept, never queued, and never verified, not even when asked.
    EXPECT_EQ(live.Upload(sent.p, "another run")->status, 409);
    // The refused upload of a different recording did not use up the check value: the one whose
    // digest was signed is still taken afterwards.
    auto kept = live.Upload(sent.p, "Ada's offline run");
    EXPECT_EQ(kept->status, 200);
    EXPECT_EQ(kept->body, "OK");
    EXPECT_EQ(live.storage->QueueLength(), 0);
    ASSERT_EQ(live.storage->LatestRuns(10).size(), 1u);
    EXPECT_EQ(live.Get("/cgi/version.pl?runstate&prg=Korvanta&d=" +
                       scoreserver::Sha256Hex("Ada's offline run"))
                  ->body,
              "OK|offline");
    // Requeue reports false for an offline result, and the list read next shows that its state did
    // not change.
    EXPECT_FALSE(live.storage->Requeue(IdOf(live, "Ada", 700), live.now));
    EXPECT_NE(Json(live).find("\"check\":\"offline\""), std::string::npos);
    // It ranks once, like a number the service issued; another player's number of the same
    // value is theirs.
    EXPECT_EQ(live.SubmitAs(ada, "Ada", 700, "Peru", "r", offline).reply->status, 409);
    // Bob uses the very number Ada used. Offline numbers are counted per key, since two players
    // drawing by themselves may draw the same one.
    EXPECT_EQ(live.SubmitAs(bob, "Bob", 600, "Peru", "r", offline).reply->body, "OK|rank=2");

    // The strict service is asked in each form a result could slip through: JSON and page, best
    // and all, a period, and the player's own page. Looking for "Ada" cannot be misled by a key
    // echoed in the reply, since keys are lower-case hexadecimal.
    for (const std::string& target :
         {std::string("/cgi/version.pl?prg=Korvanta&show&type=0&format=json"),
          std::string("/cgi/version.pl?prg=Korvanta&show&type=0&format=json&view=all"),
          std::string("/cgi/version.pl?prg=Korvanta&show&type=0"),
          std::string("/cgi/version.pl?prg=Korvanta&show&type=0&view=all&period=week"),
          "/cgi/version.pl?prg=Korvanta&show&type=0&format=json&player=" + ada.Pk(),
          "/cgi/version.pl?prg=Korvanta&show&type=0&player=" + ada.Pk()}) {
        std::string body = VerifiedOnly(live, target);
        EXPECT_EQ(body.find("Ada"), std::string::npos) << target << "\n" << body;
        EXPECT_EQ(body.find("offline"), std::string::npos) << target << "\n" << body;
    }
    // Absence alone would also be found in an error reply. These checks show that the service did
    // answer with a list, marked as verified only, and that the list is empty.
    auto strict = VerifiedOnly(live, "/cgi/version.pl?prg=Korvanta&show&type=0&format=json");
    EXPECT_NE(strict.find("\"verified_only\":true,"), std::string::npos) << strict;
    EXPECT_NE(strict.find("\"results\":[]}"), std::string::npos) << strict;
}

// The same six results are read first as best of each player, then as all results, then by player,
// and finally through verdicts, a removal and a new check. Later expectations depend on the state
// left by earlier steps.
TEST_P(PlayersTest, ThePageShowsEachPlayersBestAndAPlayerPageAllTheirResults) {
    LiveService live(database.Location(), Generous());
    TestPlayer ada, bob;
    // Keyed by name and score together because Ada sends two results under one name. The uploads
    // near the end need the check value of each.
    std::map<std::pair<std::string, long long>, std::string> checkValues;
    auto send = [&](const TestPlayer& who, const std::string& name, long long score,
                    const std::string& country) {
        // The recording is the name followed by the score, such as "Ada500", so the upload below
        // can rebuild the exact text whose digest was signed.
        auto sent = live.SubmitAs(who, name, score, country, name + std::to_string(score));
        ASSERT_EQ(sent.reply->body.substr(0, 2), "OK") << sent.reply->body;
        checkValues[{name, score}] = sent.p;
        live.now += 60;
    };
    send(ada, "Ada", 300, "Peru");
    send(ada, "Ace", 900, "Chile");
    send(ada, "Ada", 500, "Peru");
    send(bob, "Bob", 700, "Peru");
    // Without a key the name stands for the player, in any case: "Old" and "OLD" are one player,
    // whose best is 800.
    ASSERT_EQ(live.Submit("Old", 800, "Peru")->body.substr(0, 2), "OK");
    ASSERT_EQ(live.Submit("OLD", 100, "Peru")->body.substr(0, 2), "OK");

    auto names = [](const std::string& json) {
        std::vector<std::string> found;
        // The 8 is the length of the searched text, quotes and colon included, so the name runs
        // from there to the next quote. A name with an escaped quote would be cut short; none is
        // used here.
        for (auto at = json.find("\"name\":\""); at != std::string::npos;
             at = json.find("\"name\":\"", at + 1))
            found.push_back(json.substr(at + 8, json.find('"', at + 8) - at - 8));
        return found;
    };
    using Names = std::vector<std::string>;
    // Ada's key sent 300, 900 and 500, and its best went out as "Ace", so that name stands for
    // her. With Old's 800 and Bob's 700 the order is Ace, Old, Bob.
    EXPECT_EQ(names(Json(live)), (Names{"Ace", "Old", "Bob"})) << "each player's best";
    EXPECT_NE(Json(live).find("\"view\":\"best\""), std::string::npos);
    EXPECT_EQ(names(Json(live, "&view=all")), (Names{"Ace", "Old", "Bob", "Ada", "Ada", "OLD"}));
    EXPECT_NE(Json(live, "&view=all").find("\"view\":\"all\""), std::string::npos);
    // A country shows the players whose best was sent from it.
    EXPECT_EQ(names(Json(live, "&country=peru")), (Names{"Old", "Bob"}));
    // With all results shown, Ada's 500 and 300 from Peru return; only her 900, sent from Chile,
    // stays out.
    EXPECT_EQ(names(Json(live, "&country=peru&view=all")),
              (Names{"Old", "Bob", "Ada", "Ada", "OLD"}));
    EXPECT_EQ(names(Json(live, "&period=week")), (Names{"Ace", "Old", "Bob"}));
    // An unknown view is not quietly treated as the default one: no list is given.
    EXPECT_EQ(Json(live, "&view=some").find("results"), std::string::npos);

    // A player's page: every result of the key, best first, or of a name sent without one.
    std::string adaJson = Json(live, "&player=" + ada.Pk());
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the reply begins with the text.
    EXPECT_EQ(adaJson.rfind("{\"player\":\"" + ada.Pk() + "\",\"results\":[", 0), 0u) << adaJson;
    EXPECT_EQ(names(adaJson), (Names{"Ace", "Ada", "Ada"}));
    EXPECT_EQ(names(Json(live, "&player=old")), (Names{"Old", "OLD"}));
    EXPECT_EQ(names(Json(live, "&player=" + std::string(64, 'f'))), Names{});
    EXPECT_EQ(live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&player=x%3Cy")->status, 400);
    std::string page = live.Get("/cgi/version.pl?prg=Korvanta&show&type=0")->body;
    // A player with a key is linked by the key and not by the shown name, so the link leads to all
    // names of that key. The keyless player checked next is linked by name.
    EXPECT_NE(page.find("<a href=\"?prg=Korvanta&amp;show&amp;type=0&amp;player=" + ada.Pk() +
                        "\">Ace</a>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<a href=\"?prg=Korvanta&amp;show&amp;type=0&amp;player=Old\">Old</a>"),
              std::string::npos);
    EXPECT_NE(page.find("<strong>Each player's best</strong><a href=\"?prg=Korvanta&amp;show&amp;"
                        "type=0&amp;period=all&amp;view=all\">All results</a>"),
              std::string::npos)
        << page;
    std::string all =
        live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&view=all&period=week")->body;
    // The page's form and period links must carry the chosen view along, or using them would fall
    // back to each player's best.
    EXPECT_NE(all.find("<input type=\"hidden\" name=\"view\" value=\"all\">"), std::string::npos);
    EXPECT_NE(all.find("&amp;period=month&amp;view=all\">This month</a>"), std::string::npos);
    std::string playerPage =
        live.Get("/cgi/version.pl?prg=Korvanta&show&type=0&player=" + ada.Pk())->body;
    // The title takes the name of the key's best result, though two of its three results were sent
    // as "Ada".
    EXPECT_NE(playerPage.find("<title>Korvanta: Ace</title>"), std::string::npos) << playerPage;
    EXPECT_EQ(Count(playerPage, "<tr><td class=\"num\">"), 3u);

    // The verified results' own bests follow the verdicts; a removed best gives way to the
    // player's next.
    for (const auto& [name, score] : std::vector<std::pair<std::string, long long>>{
             {"Ace", 900}, {"Ada", 500}, {"Ada", 300}, {"Bob", 700}})
        ASSERT_EQ(live.Upload(checkValues[{name, score}], name + std::to_string(score))->body,
                  "OK");
    // Verdicts are looked up by result id, so the order in which the queue hands out jobs does not
    // matter. Old and OLD are missing because no recording was uploaded for them.
    const std::map<std::int64_t, scoreserver::CheckState> verdicts = {
        {IdOf(live, "Ace", 900), scoreserver::CheckState::Refused},
        {IdOf(live, "Ada", 500), scoreserver::CheckState::Verified},
        {IdOf(live, "Ada", 300), scoreserver::CheckState::Verified},
        {IdOf(live, "Bob", 700), scoreserver::CheckState::Verified}};
    auto queue = live.storage->OpenRunQueue();
    // The test plays the verifier's part and empties the queue itself. `at` throws for a result
    // without a planned verdict, so an unexpected job fails the test instead of passing unnoticed.
    while (auto job = queue->Take())
        queue->Finish(*job, {verdicts.at(job->resultId), "{}", live.now});
    std::string strict = VerifiedOnly(live, "/cgi/version.pl?prg=Korvanta&show&type=0&format=json");
    // Ada's 900 was refused, so her best verified result is the 500, which puts her behind Bob's
    // 700.
    EXPECT_EQ(names(strict), (Names{"Bob", "Ada"})) << strict;
    EXPECT_EQ(names(VerifiedOnly(
                  live, "/cgi/version.pl?prg=Korvanta&show&type=0&format=json&player=" + ada.Pk())),
              (Names{"Ada", "Ada"}));
    ASSERT_TRUE(live.storage->Remove(IdOf(live, "Ace", 900)));
    live.now += 2; // past the page a moment ago
    // With the 900 gone, Ada's best is her 500 whether verified or not, so she drops from first
    // place to third, under the other name.
    EXPECT_EQ(names(Json(live)), (Names{"Old", "Bob", "Ada"}));
    ASSERT_TRUE(live.storage->Requeue(IdOf(live, "Ada", 500), live.now));
    EXPECT_EQ(names(VerifiedOnly(live, "/cgi/version.pl?prg=Korvanta&show&type=0&format=json")),
              (Names{"Bob", "Ada"}))
        << "Ada's 300 stands while her 500 is checked again";
    // The names alone would read the same if her 500 were still shown; the score tells that the
    // 300 has taken its place.
    EXPECT_NE(VerifiedOnly(live, "/cgi/version.pl?prg=Korvanta&show&type=0&format=json")
                  .find("\"score\":300"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, PlayersTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

} // namespace
