/*
 * Encodes the handoff message, decodes it and moves its bytes over a socket. One side turns a path
 * into bytes with EncodeHandoff; on the other, HandoffMessageReader gathers pieces as they arrive
 * and takes the path only if IsAcceptedHandoffPath agrees. ReceiveExactly and SendExactly wait in
 * WaitFor before each system call and pass it the same absolute deadline, so the limit covers the
 * whole transfer and does not start again with each piece.
 */
#include "platform/InstanceWire.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// Length of the UTF-8 sequence at s[i], or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. For
    // example, E3 81 82 has lead 0xE3, so length 3, and both later bytes lie in 80..BF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // Must come before any later byte is read: a sequence cut off by the end of the text is
    // malformed.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Rounds up, so 0.4 ms left gives 1 and only a deadline that has passed gives 0, which WaitFor
// takes as expiry. With 90 s left it gives 60000, and WaitFor's loop then asks again for the rest.
int MillisecondsUntil(InstanceDeadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > 60'000 ? 60'000 : static_cast<int>(left.count());
}

// Waits until fd is ready for `events`; Done when it is, else why not.
TransferOutcome WaitFor(int fd, short events, InstanceDeadline deadline, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int timeout = MillisecondsUntil(deadline);
        const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return TransferOutcome::Failed;
        }
        // Looked at before the socket, so a wake wins even when data is ready too.
        if (wakeFd >= 0 && fds[1].revents != 0) return TransferOutcome::Interrupted;
        // A hangup or error also counts as ready; the recv or send that follows finds out which it
        // was.
        if (fds[0].revents != 0) return TransferOutcome::Done;
        // Only a poll that was given no time ends the wait, so fd gets one look even after the
        // deadline, and a capped 60 s slice running out just loops.
        if (timeout == 0) return TransferOutcome::TimedOut;
    }
}

}  // namespace

bool IsValidHandoffPath(std::string_view bytes) {
    if (bytes.size() > kMaxHandoffPathBytes) return false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\0') return false;
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool IsAcceptedHandoffPath(std::string_view bytes) {
    return !bytes.empty() && bytes.front() == '/' && IsValidHandoffPath(bytes);
}

// The members carry the progress from call to call, so a piece may end anywhere, even inside the
// count.
std::size_t HandoffMessageReader::Feed(const char* data, std::size_t size) {
    std::size_t taken = 0;
    while (m_state == State::NeedMore && taken < size) {
        if (m_prefixHave < sizeof m_prefix) {
            m_prefix[m_prefixHave++] = static_cast<unsigned char>(data[taken++]);
            if (m_prefixHave < sizeof m_prefix) continue;
            // Bytes 00 00 01 02 give 258. Each is widened before its shift, so the top one cannot
            // overflow an int.
            m_count = (std::size_t{m_prefix[0]} << 24) | (std::size_t{m_prefix[1]} << 16) |
                      (std::size_t{m_prefix[2]} << 8) | std::size_t{m_prefix[3]};
            // Refused from the count alone, before a byte of it is stored.
            if (m_count > kMaxHandoffPathBytes) {
                m_state = State::Garbled;
                break;
            }
            m_path.reserve(m_count);
        } else {
            const std::size_t wanted = std::min(m_count - m_path.size(), size - taken);
            m_path.append(data + taken, wanted);
            taken += wanted;
        }
        // Also reached straight after the fourth count byte, so a count of 0 ends here without
        // waiting for more; its empty path is not accepted and the state becomes Garbled.
        if (m_prefixHave == sizeof m_prefix && m_path.size() == m_count) {
            m_state = IsAcceptedHandoffPath(m_path) ? State::Complete : State::Garbled;
        }
    }
    return taken;
}

std::string EncodeHandoff(std::string_view path) {
    const auto count = static_cast<std::uint32_t>(path.size());
    std::string message;
    message.reserve(4 + path.size());
    // Highest byte first, the order Feed reads: 258 goes out as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) {
        message.push_back(static_cast<char>((count >> shift) & 0xFF));
    }
    message.append(path);
    return message;
}

TransferOutcome ReceiveExactly(int fd, void* data, std::size_t size, InstanceDeadline deadline,
                               int wakeFd) {
    auto* at = static_cast<unsigned char*>(data);
    while (size > 0) {
        const TransferOutcome ready = WaitFor(fd, POLLIN, deadline, wakeFd);
        if (ready != TransferOutcome::Done) return ready;
        const ssize_t got = recv(fd, at, size, MSG_DONTWAIT);
        // The other end closed before all the bytes came; those already received stay in data.
        if (got == 0) return TransferOutcome::Closed;
        if (got < 0) {
            // Readiness can be gone again by the time of the call, so this goes back to waiting,
            // still under the same deadline.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return TransferOutcome::Failed;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return TransferOutcome::Done;
}

TransferOutcome SendExactly(int fd, const void* data, std::size_t size, InstanceDeadline deadline) {
    const auto* at = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const TransferOutcome ready = WaitFor(fd, POLLOUT, deadline, -1);
        if (ready != TransferOutcome::Done) return ready;
        // MSG_NOSIGNAL: a peer that hung up must not kill us with SIGPIPE.
        const ssize_t sent = send(fd, at, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return errno == EPIPE || errno == ECONNRESET ? TransferOutcome::Closed
                                                         : TransferOutcome::Failed;
        }
        at += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return TransferOutcome::Done;
}

bool PeerRunsAs(int fd, uid_t uid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // Credentials that cannot be read count as a different user.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof credentials && credentials.uid == uid;
}
