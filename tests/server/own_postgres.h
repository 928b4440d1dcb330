// A PostgreSQL cluster of a test's own, with its flushes on (unlike the throw-away one the
// test script starts, which runs without them for speed), that the test can crash and start
// again as a power cut would leave it: stopped at once, without a checkpoint, and recovered
// from its log. Run as the postgres user when the tests run as root, as the script does.
#pragma once

#include "child_process.h"
#include "server_process.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace scoretest {

class OwnPostgres {
  public:
    OwnPostgres() {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql"))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb"))
                found.push_back((entry.path() / "bin").string());
        if (found.empty()) return;
        std::sort(found.begin(), found.end());
        bin_ = found.back();
        if (::getuid() == 0) {
            as_ = {"runuser", "-u", "postgres", "--"};
            std::filesystem::permissions(folder_.File(""), std::filesystem::perms::all);
        }
        port_ = FreePort();
        if (Run({bin_ + "/initdb", "--no-sync", "-D", Data(), "-U", "korvanta", "--auth=trust",
                 "-E", "UTF8", "--no-locale"}) != 0)
            return;
        started_ = Start();
    }
    ~OwnPostgres() {
        if (started_) Run({bin_ + "/pg_ctl", "-D", Data(), "-m", "immediate", "stop"});
    }
    bool Started() const { return started_; }
    std::string Url() const {
        return "postgresql://korvanta@127.0.0.1:" + std::to_string(port_) + "/postgres";
    }
    // Stopped at once, as by a power cut: the postmaster and every process of the cluster
    // quit on SIGQUIT without writing anything more, so what was not in its log is lost (the
    // committed transactions are, flushed before each commit was answered). False when the
    // cluster was not running, or did not go down.
    bool Crash() {
        pid_t postmaster = std::atoi(ReadFile(Data() + "/postmaster.pid").c_str());
        if (postmaster <= 0 || ::kill(postmaster, SIGQUIT) != 0) return false;
        for (int wait = 0; wait < 3000; ++wait) {
            if (::kill(postmaster, 0) != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Started again after a crash: it recovers from its log.
    bool Restart() { return started_ = Start(); }
    std::string Log() const { return ReadFile(folder_.File("server.log")); }

  private:
    std::string Data() const { return folder_.File("data"); }
    bool Start() {
        return Run({bin_ + "/pg_ctl", "-D", Data(), "-l", folder_.File("server.log"), "-w", "-t",
                    "60", "-o",
                    "-h 127.0.0.1 -p " + std::to_string(port_) + " -k " + folder_.File(""),
                    "start"}) == 0;
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), as_.begin(), as_.end());
        ChildProcess run(args, folder_.File("pg_ctl.log"));
        return run.Wait(90);
    }

    TempFolder folder_;
    std::string bin_;
    std::vector<std::string> as_;
    int port_ = 0;
    bool started_ = false;
};

} // namespace scoretest
