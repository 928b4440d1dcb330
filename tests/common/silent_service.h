// A score service that takes connections and never answers: a result sent there stays
// "Please wait..." for as long as a test looks, whatever the machine's speed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

class SilentService {
  public:
    SilentService() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port));
    }
    ~SilentService() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentService(const SilentService&) = delete;
    SilentService& operator=(const SilentService&) = delete;

    // Empty when no socket could be made.
    const std::string& Url() const { return url_; }

  private:
    int fd_ = -1;
    std::string url_;
};
