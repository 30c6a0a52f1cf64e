#pragma once
// Hands what a comment file reader reports to another handler that runs on a second thread,
// so that parsing a large file and keeping its chats (NG filtering, mails, records) take a core
// each. Events go over in batches of some ten thousand chats through a small ring of reused
// buffers: no lock and, once the buffers have grown, no allocation per chat. The handler sees
// exactly the events, in the order, that it would have seen read directly.
//
// The thread starts only once a first batch is full: a small file is handed over whole when it
// ends and handled on the reading thread, without paying for a thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comments/CommentFileReader.h"

class CommentFileRelay final : public CommentFileHandler {
  public:
    // Sizes a batch; a batch also goes over once its strings reach kBatchBytes. Each hand-over
    // may put a thread to sleep, and on a busy machine a sleeping thread waits for a core: at
    // 4096 events a load of a million chats came out slower than on one thread.
    static constexpr std::size_t kBatchEvents = 16384;
    static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

    // target must outlive the relay, and is used by one thread at a time: the reading thread
    // until the first batch is full, the relay's thread from then until Finish or Abandon.
    explicit CommentFileRelay(CommentFileHandler& target, std::size_t batchEvents = kBatchEvents);
    // Abandons what was not handled yet.
    ~CommentFileRelay() override;
    CommentFileRelay(const CommentFileRelay&) = delete;
    CommentFileRelay& operator=(const CommentFileRelay&) = delete;

    // Called by the reader on the reading thread. Rethrows, at the next batch, what the target
    // threw on its thread: the read stops as it would have had the target been called directly.
    void OnThread(std::int32_t lastRes) override;
    void OnViewCounter(std::int32_t video, std::int32_t mylist) override;
    void OnChat(CommentFileChat& chat) override;

    // After the reader returned Read: hands over the rest and returns once the target has had
    // every event; rethrows what the target threw.
    void Finish();
    // After any other result (or to give up): stops the target's thread at its next batch and
    // waits for it; what was not handled is dropped.
    void Abandon();

  private:
    enum class Kind : std::uint8_t { Thread, ViewCounter, Chat };
    // The event's strings, for a chat, are the batch's bytes from the previous event's
    // textEnd to this one's: user id, mail, text.
    struct Event {
        Kind kind;
        std::int32_t first;   // last_res, video or vpos
        std::int32_t second;  // mylist
        std::size_t userIdEnd;
        std::size_t mailEnd;
        std::size_t textEnd;
    };
    struct Batch {
        std::vector<Event> events;
        std::string bytes;
    };
    // Batches in the ring: one being filled, one being handled, one spare between them.
    static constexpr std::size_t kRing = 3;

    Event& Add(Kind kind);
    // Hands the batch being filled over once it is full.
    void HandOverIfFull();
    void HandOver();
    void Handle(Batch& batch);
    void Run();
    void FreeBatches();

    CommentFileHandler& m_target;
    const std::size_t m_batchEvents;
    Batch m_ring[kRing];
    CommentFileChat m_chat;  // rebuilt from a batch for each chat handed to the target

    // Filled on the reading thread only.
    std::uint64_t m_filling = 0;  // the batch being filled: m_ring[m_filling % kRing]
    bool m_inline = false;        // no thread could be started: batches are handled here

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_handedOver = 0;  // batches below this may be handled
    std::uint64_t m_handled = 0;     // batches below this are free again
    bool m_closed = false;           // no batch will follow m_handedOver
    bool m_abandoned = false;
    std::exception_ptr m_failure;  // what the target threw
    std::thread m_thread;
};
