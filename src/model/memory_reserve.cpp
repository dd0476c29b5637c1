// The reserve of memory and the new-handler that lets it go.
#include "model/memory_reserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace memoryreserve {
namespace {

// Taken from the heap directly: the reserve is no allocation of a step's, so
// it never counts among them, and letting it go needs no memory. Any thread
// may run out, so both are atomic.
std::atomic<void*> g_block{nullptr};
std::atomic<bool> g_ranShort{false};
std::atomic<size_t> g_bytes{0};

// The new-handler: the first failure lets the reserve go and has the
// allocation tried again; a failure with the reserve gone is one.
void LetReserveGo() {
    void* block = g_block.exchange(nullptr);
    if (block == nullptr) throw std::bad_alloc();
    std::free(block);
    g_ranShort.store(true);
}

}  // namespace

void Install(size_t bytes) {
    g_bytes.store(bytes);
    TakeBack();
    std::set_new_handler(&LetReserveGo);
}

bool Held() { return g_block.load() != nullptr; }

bool TakeRanShort() { return g_ranShort.exchange(false); }

void NoteRanShort() { g_ranShort.store(true); }

bool TakeBack() {
    if (g_block.load() != nullptr) return true;
    const size_t bytes = g_bytes.load();
    if (bytes == 0) return false;
    void* block = std::malloc(bytes);
    if (block == nullptr) return false;
    void* none = nullptr;
    if (!g_block.compare_exchange_strong(none, block)) std::free(block);
    return true;
}

void Spend() {
    if (void* block = g_block.exchange(nullptr)) std::free(block);
}

}  // namespace memoryreserve
