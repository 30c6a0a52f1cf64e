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

enum class HandoffReceive { Received, Garbled, TimedOut, Interrupted };

// Reads one message into *path. Garbled: a count over the bound, a connection closed early, a
// read error, or bytes that fail IsValidHandoffPath. Over-long messages are refused from their
// count alone, without reading the payload.
HandoffReceive ReceiveHandoff(int fd, InstanceDeadline deadline, int wakeFd, std::string* path);

// True when the process at the other end of the connected local socket runs as `uid`
// (SO_PEERCRED: the credentials it had when it connected).
bool PeerRunsAs(int fd, uid_t uid);
