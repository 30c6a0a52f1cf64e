#pragma once
// Owns one POSIX file descriptor and closes it exactly once. Move-only; one thread at a time.

#include <unistd.h>

#include <utility>

class InstanceFd {
  public:
    InstanceFd() = default;
    explicit InstanceFd(int fd) : m_fd(fd) {}
    InstanceFd(InstanceFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    InstanceFd& operator=(InstanceFd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    InstanceFd(const InstanceFd&) = delete;
    InstanceFd& operator=(const InstanceFd&) = delete;
    ~InstanceFd() { Reset(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd = -1;
};
