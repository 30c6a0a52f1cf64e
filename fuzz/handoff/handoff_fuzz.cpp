// Arbitrary bytes as what a peer sends the player's handoff socket, fed to the server's reader
// whole and in pieces of sizes the input picks: both must agree, a finished message must be
// exactly its encoding at the front of the bytes, and its path one the player accepts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/InstanceWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the piece size (as small reads from a slow peer would), the rest is sent.
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    HandoffMessageReader whole;
    const std::size_t taken = whole.Feed(bytes.data(), bytes.size());

    HandoffMessageReader pieces;
    std::size_t piecesTaken = 0;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t length = std::min(piece, bytes.size() - at);
        const std::size_t got = pieces.Feed(bytes.data() + at, length);
        piecesTaken += got;
        if (got < length) break;
    }

    if (whole.GetState() != pieces.GetState() || taken != piecesTaken) std::abort();
    if (taken > bytes.size()) std::abort();
    if (whole.GetState() == HandoffMessageReader::State::Complete) {
        if (whole.Path() != pieces.Path() || !IsAcceptedHandoffPath(whole.Path())) std::abort();
        if (EncodeHandoff(whole.Path()) != bytes.substr(0, taken)) std::abort();
    }
    if (whole.GetState() == HandoffMessageReader::State::NeedMore && taken != bytes.size()) {
        std::abort();
    }
    return 0;
}
