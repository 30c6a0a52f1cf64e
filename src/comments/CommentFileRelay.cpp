/*
 * Collects the reader's events into a ring of batches and replays them to the target, on a second
 * thread once a first batch is full. The event methods append to the batch being filled, HandOver
 * publishes it by raising m_handedOver, and Run replays it through Handle and gives the slot back
 * by raising m_handled. Those counters change under m_mutex and decide which thread owns a slot,
 * so the batches themselves are filled and read without the lock. A read ends with Finish, or with
 * Abandon, which the destructor also calls.
 */
#include "comments/CommentFileRelay.h"

#include <algorithm>
#include <system_error>
#include <utility>

CommentFileRelay::CommentFileRelay(CommentFileHandler& target, std::size_t batchEvents)
    : m_target(target), m_batchEvents(std::max<std::size_t>(batchEvents, 1)) {}

CommentFileRelay::~CommentFileRelay() {
    Abandon();
}

// All three ends start at the current end of the bytes, so an event without strings spans nothing
// and leaves Handle's running offset where it was.
CommentFileRelay::Event& CommentFileRelay::Add(Kind kind) {
    Batch& batch = m_ring[m_filling % kRing];
    const std::size_t end = batch.bytes.size();
    return batch.events.emplace_back(Event{kind, 0, 0, end, end, end});
}

void CommentFileRelay::OnThread(std::int32_t lastRes) {
    Add(Kind::Thread).first = lastRes;
    HandOverIfFull();
}

void CommentFileRelay::OnViewCounter(std::int32_t video, std::int32_t mylist) {
    Event& event = Add(Kind::ViewCounter);
    event.first = video;
    event.second = mylist;
    HandOverIfFull();
}

void CommentFileRelay::OnChat(CommentFileChat& chat) {
    Event& event = Add(Kind::Chat);
    std::string& bytes = m_ring[m_filling % kRing].bytes;
    event.first = chat.vpos;
    bytes += chat.userId;
    event.userIdEnd = bytes.size();
    bytes += chat.mail;
    event.mailEnd = bytes.size();
    bytes += chat.text;
    event.textEnd = bytes.size();
    HandOverIfFull();
}

void CommentFileRelay::HandOverIfFull() {
    const Batch& batch = m_ring[m_filling % kRing];
    // Tested after the event is complete: a batch may pass kBatchBytes by one chat's strings, but
    // a chat is never split.
    if (batch.events.size() >= m_batchEvents || batch.bytes.size() >= kBatchBytes) HandOver();
}

void CommentFileRelay::HandOver() {
    Batch& batch = m_ring[m_filling % kRing];
    if (!m_inline && !m_thread.joinable()) {
        try {
            m_thread = std::thread(&CommentFileRelay::Run, this);
        } catch (const std::system_error&) {
            // No thread to be had: the load goes on as it would without a relay.
            m_inline = true;
        }
    }
    if (m_inline) {
        Handle(batch);
        batch.events.clear();
        batch.bytes.clear();
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // With three batches handed over and none handled, 3 - 0 is not below kRing, so the wait below
    // holds: batch 3 would reuse slot 0.
    m_filling = ++m_handedOver;
    m_changed.notify_all();
    // The ring is small so that reading cannot run far ahead of handling: what waits in it is
    // memory the load would not otherwise use.
    m_changed.wait(lock, [this] { return m_failure || m_filling - m_handled < kRing; });
    if (m_failure) std::rethrow_exception(m_failure);
}

void CommentFileRelay::Handle(Batch& batch) {
    const std::string& bytes = batch.bytes;
    // Where the current event's strings begin. A first chat with strings of 2, 1 and 3 bytes has
    // ends 2, 3 and 6, and the next event begins at 6.
    std::size_t at = 0;
    for (const Event& event : batch.events) {
        switch (event.kind) {
            case Kind::Thread:
                m_target.OnThread(event.first);
                break;
            case Kind::ViewCounter:
                m_target.OnViewCounter(event.first, event.second);
                break;
            case Kind::Chat:
                // assign reuses the strings' memory: after the first few chats, none is taken.
                m_chat.userId.assign(bytes, at, event.userIdEnd - at);
                m_chat.mail.assign(bytes, event.userIdEnd, event.mailEnd - event.userIdEnd);
                m_chat.text.assign(bytes, event.mailEnd, event.textEnd - event.mailEnd);
                m_chat.vpos = event.first;
                m_target.OnChat(m_chat);
                break;
        }
        at = event.textEnd;
    }
}

void CommentFileRelay::Run() {
    std::uint64_t next = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_abandoned || m_closed || next < m_handedOver; });
            // Once closed, batches still waiting are handled before the return; when abandoned,
            // they are dropped.
            if (m_abandoned || next == m_handedOver) return;
        }
        Batch& batch = m_ring[next % kRing];
        try {
            Handle(batch);
        } catch (...) {
            // An exception leaving the thread would end the program. It is stored instead, and
            // wakes a reading thread waiting for a slot.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = std::current_exception();
            m_changed.notify_all();
            return;
        }
        // Emptied before m_handled rises, because the reading thread may fill the slot from then
        // on.
        batch.events.clear();
        batch.bytes.clear();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_handled = ++next;
        m_changed.notify_all();
    }
}

void CommentFileRelay::Finish() {
    Batch& batch = m_ring[m_filling % kRing];
    if (!m_thread.joinable()) {
        // The whole file fitted in one batch (or no thread could be had): handled here.
        Handle(batch);
        FreeBatches();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The last, partly filled batch needs no wait for a free slot, as nothing is filled after
        // it.
        if (!batch.events.empty()) m_filling = ++m_handedOver;
        m_closed = true;
        m_changed.notify_all();
    }
    m_thread.join();
    // Needs no lock: the thread that writes m_failure has been joined.
    if (m_failure) std::rethrow_exception(m_failure);
    FreeBatches();
}

void CommentFileRelay::Abandon() {
    if (m_thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_abandoned = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    FreeBatches();
}

void CommentFileRelay::FreeBatches() {
    for (Batch& batch : m_ring) {
        // Swapping with a temporary releases the memory, which clear would keep for reuse.
        std::vector<Event>().swap(batch.events);
        std::string().swap(batch.bytes);
    }
}
