// A real HTTP score service on the loopback address for the client's tests: it answers
// the check request and the submission with replies the test chooses (or a status, or not
// at all) and keeps every request it receives.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackService {
  public:
    struct Received {
        bool check = false;
        std::string inf, userAgent;
    };

    LoopbackService() {
        server_.Get("/cgi/version.pl", [this](const httplib::Request& req, httplib::Response& res) {
            Received r{req.has_param("version") && req.get_param_value("prg") == "Korvanta",
                       req.has_param("hs") ? req.get_param_value("inf") : "",
                       req.get_header_value("User-Agent")};
            std::unique_lock lock(mutex_);
            received_.push_back(r);
            if (r.check && silent_) {
                // Holds the reply back until the test ends.
                released_.wait_for(lock, std::chrono::seconds(30),
                                   [this] { return released_flag_; });
                return;
            }
            if (!r.check && submissionSilent_) {
                released_.wait_for(lock, std::chrono::seconds(30),
                                   [this] { return released_flag_; });
                return;
            }
            if (!r.check && submissionHeld_)
                released_.wait_for(lock, std::chrono::seconds(30),
                                   [this] { return released_flag_ || !submissionHeld_; });
            res.status = r.check ? status_ : 200;
            res.set_content(r.check ? reply_ : submissionReply_, "text/plain");
        });
        server_.Post("/cgi/version.pl", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            if (req.has_param("run") && req.get_param_value("prg") == "Korvanta")
                posts_.push_back({req.get_param_value("p"), req.body,
                                  req.get_header_value("Content-Type")});
            res.status = postStatus_;
            res.set_content(postReply_, "text/plain");
        });
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LoopbackService() {
        {
            std::lock_guard lock(mutex_);
            released_flag_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

    struct Posted {
        std::string p, body, contentType;
    };
    std::vector<Posted> Posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    void AnswerPost(std::string reply, int status) {
        std::lock_guard lock(mutex_);
        postReply_ = std::move(reply);
        postStatus_ = status;
    }

    std::vector<Received> Requests() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    bool CheckArrived() {
        for (const auto& r : Requests())
            if (r.check) return true;
        return false;
    }

    // How the check request is answered from now on.
    void Answer(std::string reply, int status = 200) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
        status_ = status;
    }
    void AnswerSubmission(std::string reply) {
        std::lock_guard lock(mutex_);
        submissionReply_ = std::move(reply);
    }
    void FallSilentOnSubmission() {
        std::lock_guard lock(mutex_);
        submissionSilent_ = true;
    }
    // The submission is answered only once the test lets it go, so that the test sees the
    // game waiting for the answer however fast a service on the same machine would answer.
    void HoldSubmissionAnswers() {
        std::lock_guard lock(mutex_);
        submissionHeld_ = true;
    }
    void LetSubmissionAnswersGo() {
        {
            std::lock_guard lock(mutex_);
            submissionHeld_ = false;
        }
        released_.notify_all();
    }
    void FallSilent() {
        std::lock_guard lock(mutex_);
        silent_ = true;
    }

    int port = 0;

  private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool released_flag_ = false;
    std::string reply_ = "OK|a|b|c|d|e";
    std::string submissionReply_ = "OK", postReply_ = "OK";
    int postStatus_ = 200;
    std::vector<Posted> posts_;
    int status_ = 200;
    bool silent_ = false, submissionSilent_ = false, submissionHeld_ = false;
    std::vector<Received> received_;
};
