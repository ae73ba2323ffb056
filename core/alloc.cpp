#include "core/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/pages.h"

namespace marvek {
namespace {
AllocFailureHandler g_handler = nullptr;
AllocCheckpoint g_checkpoint = nullptr;

[[noreturn]] void Fail(std::uint64_t n) {
    if (g_handler) g_handler(static_cast<std::int64_t>(n));
    throw std::bad_alloc();
}

std::uint64_t RoundUp(std::uint64_t n, std::uint64_t unit) { return (n + unit - 1) / unit * unit; }

// A large buffer is a reservation of its own; its first bytes say how far it reaches and how
// much of it is usable, and its bytes follow, 64-byte aligned.
constexpr std::uint64_t kBlockMagic = 0x4D61727665B10C4Bu;
struct Block {
    std::uint64_t magic;
    const Block* self;
    std::uint64_t reserved;   // bytes from the header on
    std::uint64_t committed;  // bytes from the header on, usable
};
constexpr std::uint64_t kHeaderBytes = 64;
static_assert(sizeof(Block) <= kHeaderBytes);

std::uint64_t Page() { return std::min<std::uint64_t>(pages::Granularity(), 4096); }
std::uint64_t Usable(std::uint64_t n) { return RoundUp(kHeaderBytes + n, Page()); }

// Where huge pages can be had, a reservation is aligned for them and just large enough: it
// grows by moving its pages into a larger one, which copies nothing. Elsewhere (Windows) a
// buffer cannot move without a copy, so it is reserved for twice its size and grows within it.
std::uint64_t ReservationFor(std::uint64_t usable) {
    const std::uint64_t huge = pages::HugePageBytes();
    return huge ? RoundUp(usable, huge) : RoundUp(2 * usable, pages::Granularity());
}
std::uint64_t AlignmentOf() {
    const std::uint64_t huge = pages::HugePageBytes();
    return huge ? huge : pages::Granularity();
}

// A buffer's size may fall below kLargeBytes after it was made (Text::Shrink), so the block
// tells what it is: its bytes sit just past a reservation's start, and its header names it.
// A block of malloc's at that offset has heap memory before it, which is readable (though a
// sanitizer's red zone: GCC and Clang both take the attribute, and ignore it in other builds).
__attribute__((no_sanitize("address"))) Block* LargeOf(void* p) {
    if (reinterpret_cast<std::uintptr_t>(p) % AlignmentOf() != kHeaderBytes) return nullptr;
    auto* b = reinterpret_cast<Block*>(static_cast<char*>(p) - kHeaderBytes);
    return b->magic == kBlockMagic && b->self == b ? b : nullptr;
}
void* BytesOf(Block* b) { return reinterpret_cast<char*>(b) + kHeaderBytes; }

// A fresh block with room for `room` usable bytes, the first `usable` of them usable now.
Block* Map(std::uint64_t usable, std::uint64_t room) {
    const std::uint64_t reserved = ReservationFor(std::max(usable, room));
    void* base = pages::Reserve(reserved, AlignmentOf());
    if (!base) return nullptr;
    if (!pages::Commit(base, usable)) {
        pages::Release(base, reserved);
        return nullptr;
    }
    auto* b = static_cast<Block*>(base);
    *b = {kBlockMagic, b, reserved, usable};
    return b;
}
Block* Map(std::uint64_t usable) { return Map(usable, usable); }

void Unmap(Block* b) { pages::Release(b, b->reserved); }

// Makes the block usable up to `usable` bytes within its reservation.
bool CommitUpTo(Block* b, std::uint64_t usable) {
    if (usable <= b->committed) return true;
    if (usable > b->reserved) return false;
    if (!pages::Commit(reinterpret_cast<char*>(b) + b->committed, usable - b->committed)) return false;
    b->committed = usable;
    return true;
}

void DecommitFrom(Block* b, std::uint64_t usable) {
    if (usable >= b->committed) return;
    pages::Decommit(reinterpret_cast<char*>(b) + usable, b->committed - usable);
    b->committed = usable;
}

// Spare blocks: freed ones kept warm for the next result, and ones made ready in spare time.
// Texts of megabytes come and go in step with the buttons (a listing, its bytes, a decoded
// text), and memory given back to the system comes back cold: zeroed page by page, and on a
// virtual machine that hands freed memory to its host, faulted in from there at over a
// millisecond per megabyte, more than the work that fills it.
constexpr int kSpareBlocks = 8;
// What one conversion of a 10 MiB text frees, and what the next one needs.
constexpr std::uint64_t kSpareBytesAtMost = std::uint64_t{64} << 20;
// Up to this many times a request, a kept block's warm pages are handed out with it whole: a
// text often grows into them soon (按钮1 writes its listing, thrice the bytes, in the bytes' own
// buffer). Beyond it, the rest of the block's memory goes back.
constexpr std::uint64_t kGrowsInto = 4;

struct Spare {
    Block* block;
    std::uint64_t age;  // larger: kept later
};

class SpareBlocks {
public:
    // A kept block that holds `usable` bytes, taken out; null if none. The one with the most
    // warm pages up to kGrowsInto times the request, else the least warm.
    Block* take(std::uint64_t usable) {
        Lock lock(busy_);
        const auto rank = [usable](const Block* b) { return b->committed <= kGrowsInto * usable ? 0 : 1; };
        int best = -1;
        for (int i = 0; i < count_; ++i) {
            const Block* b = blocks_[i].block;
            if (b->reserved < usable) continue;
            if (best < 0) {
                best = i;
                continue;
            }
            const Block* o = blocks_[best].block;
            if (rank(b) != rank(o) ? rank(b) < rank(o) : rank(b) == 0 ? b->committed > o->committed : b->committed < o->committed) best = i;
        }
        return best < 0 ? nullptr : remove(best);
    }
    // Keeps a freed block if it fits; false if it does not (the caller gives it back).
    bool keep(Block* b) {
        if (b->committed > kSpareBytesAtMost) return false;
        Block* out[kSpareBlocks];
        int n = 0;
        {
            Lock lock(busy_);
            while (count_ == kSpareBlocks || bytes_ + b->committed > kSpareBytesAtMost) out[n++] = remove(oldest());
            blocks_[count_++] = {b, ++clock_};
            bytes_ += b->committed;
        }
        for (int i = 0; i < n; ++i) Unmap(out[i]);
        return true;
    }
    // Whether a kept block holds `usable` bytes with `warm` of them usable.
    bool holds(std::uint64_t usable, std::uint64_t warm) {
        Lock lock(busy_);
        for (int i = 0; i < count_; ++i) {
            if (blocks_[i].block->reserved >= usable && blocks_[i].block->committed >= warm) return true;
        }
        return false;
    }
    // Gives every kept block back; whether there were any.
    bool releaseAll() {
        Block* out[kSpareBlocks];
        int n = 0;
        {
            Lock lock(busy_);
            while (count_ > 0) out[n++] = remove(count_ - 1);
        }
        for (int i = 0; i < n; ++i) Unmap(out[i]);
        return n > 0;
    }
    std::uint64_t bytes() {
        Lock lock(busy_);
        return bytes_;
    }

private:
    // The program's buffers are made on one thread; the lock is for the odd other one.
    class Lock {
    public:
        explicit Lock(std::atomic_flag& f) : f_(f) {
            while (f_.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { f_.clear(std::memory_order_release); }

    private:
        std::atomic_flag& f_;
    };

    int oldest() const {
        int o = 0;
        for (int i = 1; i < count_; ++i) {
            if (blocks_[i].age < blocks_[o].age) o = i;
        }
        return o;
    }
    Block* remove(int i) {
        Block* b = blocks_[i].block;
        bytes_ -= b->committed;
        blocks_[i] = blocks_[--count_];
        return b;
    }

    std::atomic_flag busy_;
    Spare blocks_[kSpareBlocks] = {};
    int count_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t clock_ = 0;
};

SpareBlocks& Spares() {
    static SpareBlocks spares;
    return spares;
}

// A fresh block, after the spare ones went back if the system refused it at first.
Block* MapOrRelease(std::uint64_t usable) {
    if (Block* b = Map(usable)) return b;
    return Spares().releaseAll() ? Map(usable) : nullptr;
}

void* AllocateLarge(std::uint64_t n) {
    const std::uint64_t usable = Usable(n);
    if (Block* b = Spares().take(usable)) {
        if (b->committed > kGrowsInto * usable) DecommitFrom(b, usable);
        if (CommitUpTo(b, usable)) return BytesOf(b);
        Unmap(b);
    }
    Block* b = MapOrRelease(usable);
    return b ? BytesOf(b) : nullptr;
}

void FreeLarge(Block* b) {
    if (!Spares().keep(b)) Unmap(b);
}

// The first `bytes` of `from` copied into `to`, which takes its place.
Block* CopiedInto(Block* to, Block* from, std::uint64_t bytes) {
    std::memcpy(BytesOf(to), BytesOf(from), bytes);
    FreeLarge(from);
    return to;
}

// Grows a large block that holds `bytes` to `usable`: within its reservation, else into a
// larger one, its pages moved where the system can and copied where it cannot. Null if refused
// (b as it was).
Block* GrowLarge(Block* b, std::uint64_t bytes, std::uint64_t usable) {
    if (CommitUpTo(b, usable)) return b;
    if (usable <= b->reserved) return Spares().releaseAll() && CommitUpTo(b, usable) ? b : nullptr;
    // Into a warm block that holds it, where one is kept: copying what the block holds costs a
    // fraction of the fresh pages its growth would touch (按钮1's listing is thrice its bytes).
    if (Block* warm = Spares().take(usable)) {
        if (CommitUpTo(warm, usable)) return CopiedInto(warm, b, bytes);
        Unmap(warm);
    }
    const std::uint64_t reserved = ReservationFor(usable);
    void* base = pages::Reserve(reserved, AlignmentOf());
    if (!base && Spares().releaseAll()) base = pages::Reserve(reserved, AlignmentOf());
    if (!base) return nullptr;
    const std::uint64_t had = b->committed, hadReserved = b->reserved;
    if (pages::Move(b, had, base, usable)) {
        pages::Release(reinterpret_cast<char*>(b) + had, hadReserved - had);
        auto* moved = static_cast<Block*>(base);
        *moved = {kBlockMagic, moved, reserved, usable};
        return moved;
    }
    if (!pages::Commit(base, usable)) {
        pages::Release(base, reserved);
        return nullptr;
    }
    auto* copy = static_cast<Block*>(base);
    *copy = {kBlockMagic, copy, reserved, usable};
    return CopiedInto(copy, b, bytes);
}

void* SystemAllocate(std::uint64_t n) noexcept { return n >= kLargeBytes ? AllocateLarge(n) : std::malloc(n ? n : 1); }

void* SystemGrow(void* p, std::uint64_t oldSize, std::uint64_t n) noexcept {
    if (Block* large = LargeOf(p)) {
        Block* b = GrowLarge(large, oldSize, Usable(n));
        return b ? BytesOf(b) : nullptr;
    }
    if (n >= kLargeBytes) {
        void* q = AllocateLarge(n);
        if (!q) return nullptr;
        std::memcpy(q, p, oldSize);
        std::free(p);
        return q;
    }
    return std::realloc(p, n);
}

void* SystemShrink(void* p, std::uint64_t oldSize, std::uint64_t n) noexcept {
    constexpr std::uint64_t kWorthIt = std::uint64_t{1} << 20;
    if (oldSize < n + kWorthIt) return p;
    if (Block* b = LargeOf(p)) {
        DecommitFrom(b, Usable(n));
        return p;
    }
    void* q = std::realloc(p, n ? n : 1);  // glibc shrinks in place
    return q ? q : p;
}

void SystemRelease(void* p, std::uint64_t) noexcept {
    if (Block* b = LargeOf(p)) {
        FreeLarge(b);
    } else {
        std::free(p);
    }
}

constexpr AllocMethods kSystemMethods{SystemAllocate, SystemGrow, SystemShrink, SystemRelease};
std::atomic<const AllocMethods*> g_methods{&kSystemMethods};

const AllocMethods& Methods() { return *g_methods.load(std::memory_order_relaxed); }

// Buffers wished for, made a step at a time.
constexpr int kWishes = 4;
// About a millisecond of first touches on a machine whose fresh memory is slow.
constexpr std::uint64_t kStepBytes = std::uint64_t{512} << 10;
struct Preparing {
    BufferWish wishes[kWishes] = {};
    int count = 0;
    int next = 0;          // the wish being made
    Block* block = nullptr;  // its block, touched up to `touched`
    std::uint64_t touched = 0;
};
Preparing g_preparing;

void DropPreparing() {
    if (g_preparing.block) Unmap(g_preparing.block);
    g_preparing.block = nullptr;
    g_preparing.touched = 0;
}
}  // namespace

void SetAllocFailureHandler(AllocFailureHandler handler) noexcept { g_handler = handler; }
void SetAllocCheckpoint(AllocCheckpoint checkpoint) noexcept { g_checkpoint = checkpoint; }

const AllocMethods& SystemAllocMethods() noexcept { return kSystemMethods; }
const AllocMethods* SetAllocMethods(const AllocMethods* methods) noexcept {
    return g_methods.exchange(methods ? methods : &kSystemMethods);
}

void* AllocateBytes(std::uint64_t n) {
    if (g_checkpoint) g_checkpoint();
    if (n > kMaxTextBytes) Fail(n);
    void* p = Methods().allocate(n);
    if (!p) Fail(n);
    return p;
}

void* ShrinkBytes(void* p, std::uint64_t oldSize, std::uint64_t newSize) noexcept {
    if (!p || newSize >= oldSize) return p;
    return Methods().shrink(p, oldSize, newSize);
}

void* GrowBytes(void* p, std::uint64_t oldSize, std::uint64_t n) {
    if (!p) return AllocateBytes(n);
    if (n <= oldSize) return p;
    if (g_checkpoint) g_checkpoint();
    if (n > kMaxTextBytes) Fail(n);
    void* q = Methods().grow(p, oldSize, n);
    if (!q) Fail(n);
    return q;
}

void FreeBytes(void* p, std::uint64_t n) noexcept {
    if (p) Methods().release(p, n);
}

void PrepareBuffers(std::span<const BufferWish> wishes) noexcept {
    DropPreparing();
    g_preparing.count = 0;
    g_preparing.next = 0;
    std::uint64_t total = 0;
    for (const BufferWish& w : wishes) {
        if (g_preparing.count == kWishes || w.reserve < kLargeBytes) continue;
        const BufferWish fitted{w.reserve, std::min(w.touch, w.reserve)};
        // Never more than the spare blocks may hold.
        if (total + fitted.touch > kSpareBytesAtMost) continue;
        total += fitted.touch;
        g_preparing.wishes[g_preparing.count++] = fitted;
    }
}

bool PrepareSomeBuffers() noexcept {
    Preparing& p = g_preparing;
    while (p.next < p.count) {
        const BufferWish w = p.wishes[p.next];
        const std::uint64_t usable = Usable(w.reserve), warm = Usable(w.touch);
        if (!p.block) {
            if (Spares().holds(usable, warm)) {
                ++p.next;
                continue;
            }
            p.block = Map(warm, usable);
            if (!p.block) {
                ++p.next;
                continue;
            }
            p.touched = Page();  // the header's page
        }
        // The first touch of each page, a step at a time: that is what costs.
        const std::uint64_t end = std::min(p.touched + kStepBytes, warm);
        auto* bytes = reinterpret_cast<volatile char*>(p.block);
        for (std::uint64_t at = p.touched; at < end; at += Page()) bytes[at] = 0;
        p.touched = end;
        if (p.touched < warm) return true;
        if (!Spares().keep(p.block)) Unmap(p.block);
        p.block = nullptr;
        ++p.next;
        return p.next < p.count;
    }
    return false;
}

bool ReleaseSpareBuffers() noexcept {
    const bool preparing = g_preparing.block != nullptr;
    DropPreparing();
    g_preparing.count = 0;
    return Spares().releaseAll() || preparing;
}

std::uint64_t SpareBufferBytes() noexcept { return Spares().bytes() + (g_preparing.block ? g_preparing.block->committed : 0); }

}  // namespace marvek
