#pragma once
// The bytes on a handoff connection. A later start sends a 4-byte big-endian byte count and then
// the path as that many bytes of UTF-8 (no NUL); the player answers with kHandoffHandled once it
// has handled the path. Every wait here ends at a deadline, so a silent or vanished peer cannot
// hold either side. POSIX; any thread.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kMaxHandoffPathBytes = 4096;
constexpr unsigned char kHandoffHandled = 0x06;

using InstanceDeadline = std::chrono::steady_clock::time_point;

// True for a path the player accepts: at most kMaxHandoffPathBytes bytes of well-formed UTF-8
// (shortest forms, no surrogates, nothing above U+10FFFF) without a NUL. The empty path is valid:
// the player reports it as a missing file.
bool IsValidHandoffPath(std::string_view bytes);

// The message for a valid path: byte count, then the bytes.
std::string EncodeHandoff(std::string_view path);

enum class TransferOutcome { Done, Closed, TimedOut, Interrupted, Failed };

// Moves exactly `size` bytes over a non-blocking socket before `deadline`. Receiving gives up
// early (Interrupted) when `wakeFd` (ignored when negative) becomes readable.
TransferOutcome ReceiveExactly(int fd, void* data, std::size_t size, InstanceDeadline deadline,
                               int wakeFd);
TransferOutcome SendExactly(int fd, const void* data, std::size_t size, InstanceDeadline deadline);

// A path the player opens: valid (above) and absolute. A relative path would be resolved in the
// player's own working folder, which is not the sender's; the sender makes its path absolute.
bool IsAcceptedHandoffPath(std::string_view bytes);

// Reads one message from bytes as they arrive, in pieces of any size, without ever holding more
// than the count and kMaxHandoffPathBytes. Once Complete or Garbled it takes no more bytes.
class HandoffMessageReader {
  public:
    enum class State { NeedMore, Complete, Garbled };

    // Takes bytes from data until the message is whole or found garbled (a count over the bound,
    // a path IsAcceptedHandoffPath refuses); returns how many it took. Bytes after the message
    // are not taken.
    std::size_t Feed(const char* data, std::size_t size);
    State GetState() const { return m_state; }
    // The path once Complete.
    const std::string& Path() const { return m_path; }

  private:
    State m_state = State::NeedMore;
    unsigned char m_prefix[4] = {};
    std::size_t m_prefixHave = 0;
    std::size_t m_count = 0;
    std::string m_path;
};

// True when the process at the other end of the connected local socket runs as `uid`
// (SO_PEERCRED: the credentials it had when it connected).
bool PeerRunsAs(int fd, uid_t uid);
