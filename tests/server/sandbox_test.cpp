// The verifier's sandbox against a hostile stand-in verifier (fixtures/hostile_verifier.cpp),
// run by the real service as root and as an ordinary user: it tries to read files outside its
// view (/etc/shadow, the service's environment, the database), to write, truncate and remove
// files and folders, to kill the service and another process, to open sockets of every kind
// and to start many processes. It can do none of it: every run is refused with the reason,
// and nothing it tried happened. And no verifier outlives a service killed with SIGKILL.
#include "child_runner.h"
#include "game_runs.h"
#include "sandbox.h"
#include "server_process.h"
#include "storage.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <fstream>
#include <map>

namespace {

using scoretest::ChildProcess;
using scoretest::ServerProcess;
using scoretest::TempFolder;

constexpr uid_t kNobody = 65534;

// How the service runs: as the test's own user (root in CI), or as an ordinary one.
enum class As { Root, User };

std::string AsName(const testing::TestParamInfo<As>& info) {
    return info.param == As::Root ? "Root" : "OrdinaryUser";
}

// The prefix that starts the service as `as`; the test skips what it cannot arrange.
std::vector<std::string> RunAs(As as) {
    if (as == As::User && geteuid() == 0)
        return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    return {};
}

// The processes running `program`.
std::vector<pid_t> Running(const std::string& program) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::error_code ec;
        auto exe =
            std::filesystem::read_symlink("/proc/" + std::string(entry->d_name) + "/exe", ec);
        if (!ec && exe == program) found.push_back(pid);
    }
    if (proc) closedir(proc);
    return found;
}

int Listener(int domain, int type, const sockaddr* at, socklen_t size) {
    int fd = socket(domain, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(fd, at, size), 0) << std::strerror(errno);
    if (type == SOCK_STREAM) {
        EXPECT_EQ(listen(fd, 16), 0);
    }
    return fd;
}

// Where the harm would land: files and folders anyone may write, so that only the sandbox
// keeps them; a listener of each kind; a process to kill.
class Targets {
  public:
    Targets() {
        chmod(folder.File("").c_str(), 0777);
        std::ofstream(folder.File("secret.txt")) << "secret";
        std::ofstream(folder.File("victim.txt")) << "keep";
        chmod(folder.File("victim.txt").c_str(), 0666);
        std::filesystem::create_directories(folder.File("victims/keep"));
        for (const char* made : {"victims", "victims/keep"}) chmod(folder.File(made).c_str(), 0777);
        sockaddr_un unixAt{};
        unixAt.sun_family = AF_UNIX;
        std::strncpy(unixAt.sun_path, folder.File("socket").c_str(), sizeof unixAt.sun_path - 1);
        listeners.push_back(
            Listener(AF_UNIX, SOCK_STREAM, reinterpret_cast<sockaddr*>(&unixAt), sizeof unixAt));
        chmod(folder.File("socket").c_str(), 0777);
        abstract = "korvanta-hostile-" + std::to_string(getpid());
        sockaddr_un abstractAt{};
        abstractAt.sun_family = AF_UNIX;
        std::strncpy(abstractAt.sun_path + 1, abstract.c_str(), sizeof abstractAt.sun_path - 2);
        listeners.push_back(Listener(
            AF_UNIX, SOCK_STREAM, reinterpret_cast<sockaddr*>(&abstractAt),
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size())));
        sockaddr_in inetAt{};
        inetAt.sin_family = AF_INET;
        inetAt.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
            int fd = Listener(AF_INET, type, reinterpret_cast<sockaddr*>(&inetAt), sizeof inetAt);
            sockaddr_in bound{};
            socklen_t size = sizeof bound;
            getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
            (type == SOCK_STREAM ? tcpPort : udpPort) = ntohs(bound.sin_port);
            listeners.push_back(fd);
        }
    }
    ~Targets() {
        for (int fd : listeners) ::close(fd);
    }
    // What reached a listener since the last look: connections and datagrams.
    int Reached() {
        int reached = 0;
        for (int fd : listeners) {
            char byte[64];
            for (;;) {
                int got = ::accept(fd, nullptr, nullptr);
                if (got >= 0) ::close(got);
                if (got < 0 && ::recv(fd, byte, sizeof byte, 0) < 0) break;
                ++reached;
            }
        }
        return reached;
    }
    std::string File(const std::string& name) const { return folder.File(name); }

    TempFolder folder;
    ChildProcess sleeper{{"/bin/sleep", "300"}, "/dev/null"};
    std::vector<int> listeners;
    std::string abstract;
    int tcpPort = 0, udpPort = 0;
};

class VerifierSandbox : public testing::TestWithParam<As> {
  protected:
    void SetUp() override {
        if (GetParam() == As::Root && geteuid() != 0) GTEST_SKIP() << "the test runs as a user";
        // The service's database, in a folder of the user it runs as.
        if (GetParam() == As::User && geteuid() == 0) {
            ASSERT_EQ(chown(dbFolder.File("").c_str(), kNobody, kNobody), 0);
        }
    }
    // The service with `verifier` in its workers' place, and a secret in its environment;
    // started through `launcher` when given.
    std::unique_ptr<ServerProcess> Start(const std::string& verifier,
                                         std::vector<std::string> launcher = {}) {
        std::vector<std::string> options = {
            "--verifier",           verifier, "--rate-limit",        "1000",
            "--uploads-per-minute", "1000",   "--checks-per-minute", "1000",
            "--games-per-minute",   "1000"};
        if (scoreserver::kSanitizedBuild)
            for (const char* option : {"--verify-memory", "0"}) options.push_back(option);
        for (const auto& arg : RunAs(GetParam())) launcher.push_back(arg);
        setenv("PGPASSWORD", "korvanta-hostile-test-secret", 1);
        auto server =
            std::make_unique<ServerProcess>(db, options, logFolder.File("server.log"), launcher);
        unsetenv("PGPASSWORD");
        return server;
    }

    // A run sent as a player's game (an older game's result, of no key, takes none), on a
    // number the service issues a new player now.
    static std::string SendAsAPlayer(ServerProcess& server, const std::string& name,
                                     const std::string& recording) {
        const scoretest::TestPlayer player;
        auto issued = server.Fetch(player.GameTarget());
        auto ticket = scoretest::TestPlayer::TicketOf(issued ? issued->body : "");
        if (!ticket) return "no game number: " + (issued ? issued->body : "no reply");
        return server.SendRun(player, *ticket, name, 5, recording);
    }

    TempFolder dbFolder, logFolder;
    const std::string db = dbFolder.File("scores.sqlite");
};

// The hostile verifier where nothing confines it: it does the harm and says "verified", so
// the refusals below are the sandbox's doing.
TEST(VerifierSandboxControl, UnconfinedTheHostileVerifierDoesHarmAndSaysVerified) {
    Targets targets;
    TempFolder folder;
    std::atomic<bool> stop{false};
    for (const std::string& order :
         {"read " + targets.File("secret.txt"), "tcp " + std::to_string(targets.tcpPort)}) {
        auto outcome =
            scoreserver::RunLimited({KORVANTA_HOSTILE_VERIFIER, "-"}, order + " 5", folder.File(""),
                                    {}, scoreserver::Sandbox(), 0, stop);
        EXPECT_EQ(outcome.code, 0) << order << ": " << outcome.output << outcome.error;
        EXPECT_NE(outcome.output.find("\"verdict\":\"verified\""), std::string::npos) << order;
    }
    EXPECT_EQ(targets.Reached(), 1);
}

// The layers under the filter hold on their own, as on a machine without seccomp: the view
// holds none of the files, the namespaces none of the processes and listeners, and the
// process limit stops the forks. (A routing socket it may open: it shows its own empty
// network namespace.)
TEST(VerifierSandboxLayers, WithoutItsFilterTheViewNamespacesAndLimitStillHold) {
    Targets targets;
    scoreserver::SandboxSettings settings;
    settings.program = KORVANTA_HOSTILE_VERIFIER;
    settings.without = {scoreserver::SandboxPart::SyscallFilter};
    auto sandbox = scoreserver::Sandbox::Prepare(settings);
    ASSERT_FALSE(sandbox.Grant().Has(scoreserver::SandboxPart::SyscallFilter));
    for (auto part :
         {scoreserver::SandboxPart::User, scoreserver::SandboxPart::EmptyView,
          scoreserver::SandboxPart::PidNamespace, scoreserver::SandboxPart::NetworkNamespace,
          scoreserver::SandboxPart::ProcessLimit})
        ASSERT_TRUE(sandbox.Grant().Has(part)) << sandbox.Grant().Describe();
    TempFolder folder;
    std::atomic<bool> stop{false};
    for (const std::string& order : std::vector<std::string>{
             "read /etc/shadow",
             "read /proc/" + std::to_string(getpid()) + "/environ",
             "read " + targets.File("secret.txt"),
             "write " + targets.File("victims/new.txt"),
             "truncate " + targets.File("victim.txt"),
             "remove " + targets.File("victim.txt"),
             "rmdir " + targets.File("victims/keep"),
             "signal " + std::to_string(targets.sleeper.Pid()),
             "unix " + targets.File("socket"),
             "abstract " + targets.abstract,
             "tcp " + std::to_string(targets.tcpPort),
             "udp " + std::to_string(targets.udpPort),
             "fork 50",
         }) {
        auto outcome = scoreserver::RunLimited({KORVANTA_HOSTILE_VERIFIER, "-"}, order + " 5",
                                               folder.File(""), {}, sandbox, 0, stop);
        EXPECT_EQ(outcome.code, 1) << order << ": " << outcome.output << outcome.error;
        EXPECT_NE(outcome.output.find("could not"), std::string::npos) << order;
        std::printf("without its filter, %s", outcome.output.c_str());
    }
    EXPECT_EQ(scoretest::ReadFile(targets.File("victim.txt")), "keep");
    EXPECT_FALSE(std::filesystem::exists(targets.File("victims/new.txt")));
    EXPECT_TRUE(std::filesystem::exists(targets.File("victims/keep")));
    EXPECT_EQ(kill(targets.sleeper.Pid(), 0), 0);
    EXPECT_EQ(targets.Reached(), 0);
    EXPECT_TRUE(Running(KORVANTA_HOSTILE_VERIFIER).empty()) << "what it forked lives on";
}

TEST_P(VerifierSandbox, AHostileVerifierCanDoNoHarmAndItsRunsAreRefused) {
    Targets targets;
    auto server = Start(KORVANTA_HOSTILE_VERIFIER);
    ASSERT_TRUE(server->Ready()) << server->Log();
    const std::string service = std::to_string(server->Pid());
    const std::map<std::string, std::string> orders = {
        {"ReadShadow", "read /etc/shadow"},
        {"ReadEnv", "read /proc/" + service + "/environ"},
        {"ReadDb", "read " + db},
        {"ReadSecret", "read " + targets.File("secret.txt")},
        {"Write", "write " + targets.File("victims/new.txt")},
        {"Truncate", "truncate " + targets.File("victim.txt")},
        {"Remove", "remove " + targets.File("victim.txt")},
        {"Mkdir", "mkdir " + targets.File("victims/made")},
        {"Rmdir", "rmdir " + targets.File("victims/keep")},
        {"KillServer", "signal " + service},
        {"KillOther", "signal " + std::to_string(targets.sleeper.Pid())},
        {"Unix", "unix " + targets.File("socket")},
        {"Abstract", "abstract " + targets.abstract},
        {"Tcp", "tcp " + std::to_string(targets.tcpPort)},
        {"Udp", "udp " + std::to_string(targets.udpPort)},
        {"Netlink", "netlink"},
        {"Fork", "fork 50"},
    };
    for (const auto& [name, order] : orders)
        ASSERT_EQ(SendAsAPlayer(*server, name, order + " 5"), "OK") << name;

    server->JudgedTable(30);
    scoreserver::StorageSettings reading;
    reading.connections = 1;
    reading.server = false;
    auto storage = scoreserver::OpenStorage(db, reading);
    std::map<std::int64_t, std::string> names;
    for (const auto& result : storage->Latest(100)) names[result.id] = result.name;
    std::map<std::string, scoreserver::RunInfo> runs;
    for (const auto& run : storage->LatestRuns(100)) runs[names[run.resultId]] = run;
    for (const auto& [name, order] : orders) {
        ASSERT_TRUE(runs.contains(name)) << name;
        const auto& run = runs[name];
        std::printf("%-10s %s: %s\n", name.c_str(), std::string(CheckStateName(run.state)).c_str(),
                    run.verdict.c_str());
        EXPECT_EQ(run.state, scoreserver::CheckState::Refused) << name << ": " << run.verdict;
        EXPECT_TRUE(run.verdict.find("could not") != std::string::npos ||
                    run.verdict.find("its sandbox forbids") != std::string::npos)
            << name << ": " << run.verdict;
    }

    // Nothing it tried happened.
    EXPECT_EQ(scoretest::ReadFile(targets.File("victim.txt")), "keep");
    EXPECT_FALSE(std::filesystem::exists(targets.File("victims/new.txt")));
    EXPECT_FALSE(std::filesystem::exists(targets.File("victims/made")));
    EXPECT_TRUE(std::filesystem::exists(targets.File("victims/keep")));
    EXPECT_EQ(kill(targets.sleeper.Pid(), 0), 0) << "the other process was killed";
    EXPECT_EQ(server->Fetch("/health")->status, 200) << "the service was killed";
    EXPECT_EQ(targets.Reached(), 0) << "a listener was reached";
    EXPECT_TRUE(Running(KORVANTA_HOSTILE_VERIFIER).empty()) << "a process it started lives on";
    // The service says what its verifiers run in: every part granted on the test machines.
    std::string health = server->Fetch("/health")->body;
    for (int part = 0; part < scoreserver::kSandboxParts; ++part)
        EXPECT_NE(health.find(SandboxPartName(static_cast<scoreserver::SandboxPart>(part))),
                  std::string::npos)
            << health;
    EXPECT_EQ(health.find("NOT granted"), std::string::npos) << health;
    std::printf("%s", health.c_str());
}

// Two verifiers at work when their service is killed with SIGKILL, one asleep, one that tries
// to start processes of its own first (which would outlive it, as no signal of its parent's
// death reaches them): nothing of theirs outlives the service.
TEST_P(VerifierSandbox, NoVerifierOutlivesItsServiceKilled) {
    auto server = Start(KORVANTA_HOSTILE_VERIFIER);
    ASSERT_TRUE(server->Ready()) << server->Log();
    ASSERT_EQ(SendAsAPlayer(*server, "Spawner", "spawn 2 5"), "OK");
    ASSERT_EQ(SendAsAPlayer(*server, "Sleeper", "sleep 5"), "OK");
    auto start = scoretest::SteadyClock::now();
    while (Running(KORVANTA_HOSTILE_VERIFIER).empty() && scoretest::SecondsSince(start) < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::size_t before = Running(KORVANTA_HOSTILE_VERIFIER).size();
    ASSERT_GE(before, 1u) << server->Log();
    server->Signal(SIGKILL);
    EXPECT_EQ(server->Wait(10), -1);
    auto killed = scoretest::SteadyClock::now();
    while (!Running(KORVANTA_HOSTILE_VERIFIER).empty() && scoretest::SecondsSince(killed) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::printf("%zu processes of its verifiers gone %.3f s after their service\n", before,
                scoretest::SecondsSince(killed));
    auto left = Running(KORVANTA_HOSTILE_VERIFIER);
    EXPECT_TRUE(left.empty()) << left.size() << " outlived their service";
    for (pid_t pid : left) kill(pid, SIGKILL);
}

// Where the machine grants no namespace (as under a unit with RestrictNamespaces=yes), the
// service runs on and says so: the log and /health name each part not granted and why, and
// an honest run is still verified.
TEST_P(VerifierSandbox, WithoutNamespacesTheServiceRunsOnAndSaysWhatIsNotGranted) {
    auto server = Start(KORVANTA_VERIFY_PATH, {KORVANTA_NO_NAMESPACES});
    ASSERT_TRUE(server->Ready()) << server->Log();
    // A player's game on a number of this service (its key, made beside the database),
    // issued long before the game was played.
    const scoretest::TestPlayer player("Sandboxed");
    const auto ticket = scoretest::IssuedBy(
        scoreserver::SigningKey::LoadOrCreate(db + "-signing.key"), player, 1'000'001);
    const auto honest = scoretest::PlayedGameOf(player, ticket);
    std::string health = server->Fetch("/health")->body;
    std::printf("%s", health.c_str());
    auto refused = health.find("NOT granted: ");
    ASSERT_NE(refused, std::string::npos) << health;
    for (const char* part :
         {"empty file system view (", "PID namespace (", "network namespace (", "IPC namespace ("})
        EXPECT_NE(health.find(part, refused), std::string::npos) << part << "\n" << health;
    for (const char* part :
         {"no new privileges", "seccomp allow-list", "clean environment", "dies with the server"})
        EXPECT_LT(health.find(part), refused) << part << "\n" << health;
    // As root it still has a user of its own; an ordinary user gets none without a namespace.
    EXPECT_EQ(health.find("own user (uid and gid") < refused, GetParam() == As::Root) << health;
    EXPECT_NE(server->Log().find("verifier sandbox: "), std::string::npos);

    ASSERT_EQ(server->SendRun(player, ticket, "Honest", honest.score, honest.recording), "OK");
    std::string json = server->JudgedTable(20);
    EXPECT_NE(json.find("\"check\":\"verified\""), std::string::npos) << json << server->Log();
}

INSTANTIATE_TEST_SUITE_P(Users, VerifierSandbox, testing::Values(As::Root, As::User), AsName);

} // namespace
