#include "qt/x_clipboard.h"

#include "core/alloc.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace marvek {

namespace {

// How long an owner may take over each step, as Qt waits for one.
constexpr std::chrono::milliseconds kStepTimeout{5000};

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

class Connection {
public:
    Connection() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(c_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return xcb_connection_has_error(c_) == 0; }
    xcb_connection_t* get() const { return c_; }

private:
    xcb_connection_t* c_;
};

// The next event that `wanted` accepts, the others dropped; null after a step's timeout or
// when the connection fails.
template <typename Wanted>
Reply<xcb_generic_event_t> WaitFor(xcb_connection_t* c, Wanted wanted) {
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            Reply<xcb_generic_event_t> event(e);
            if (wanted(event.get())) return event;
        }
        if (xcb_connection_has_error(c)) return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The property whole, deleted as it is read (which asks an INCR owner for its next chunk).
Reply<xcb_get_property_reply_t> TakeProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        c, xcb_get_property(c, 1, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x3FFFFFFF), nullptr));
}

// Bytes in the core's buffers (core/alloc.h), which grow a block of megabytes within its room or
// move it without a copy: no second block beside the first, so the process grows by what it
// holds. (A std::string doubling its room holds the old block beside the new one while it
// copies.)
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { FreeBytes(data_, room_); }
    void reserve(std::size_t n) {
        if (n > room_) grow(n);
    }
    void append(const void* bytes, std::size_t n) {
        if (size_ + n > room_) grow(std::max(size_ + n, room_ + room_ / 2));
        std::memcpy(data_ + size_, bytes, n);
        size_ += n;
    }
    void clear() {
        FreeBytes(data_, room_);
        data_ = nullptr;
        size_ = room_ = 0;
    }
    std::string_view view() const { return {data_ ? data_ : "", size_}; }

private:
    void grow(std::size_t n) {
        // A refusal ends in the program's allocation failure handler, as every request does.
        data_ = static_cast<char*>(GrowBytes(data_, room_, n));
        room_ = n;
    }
    char* data_ = nullptr;
    std::size_t size_ = 0, room_ = 0;
};

// The text without the zero byte some owners end it with, as Qt takes it.
std::string_view WithoutZero(std::string_view text) {
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return text;
}

}  // namespace

XClipboardText ReadXClipboardUtf8(std::size_t maxBytes, const std::function<void(std::string_view)>& take) {
    XClipboardText out;
    Connection connection;
    if (!connection.ok()) return out;
    xcb_connection_t* c = connection.get();
    const xcb_atom_t clipboard = Intern(c, "CLIPBOARD"), utf8 = Intern(c, "UTF8_STRING"), incr = Intern(c, "INCR"),
                     property = Intern(c, "MARVEK_CLIPBOARD");
    if (!clipboard || !utf8 || !incr || !property) return out;
    {
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
        if (!owner || owner->owner == XCB_NONE) return out;
    }

    // A window of its own to receive the text, told of changes to its properties.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return out;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_convert_selection(c, w, clipboard, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    const Reply<xcb_generic_event_t> notify = WaitFor(c, [w](xcb_generic_event_t* e) {
        return (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
               reinterpret_cast<xcb_selection_notify_event_t*>(e)->requestor == w;
    });
    if (!notify || reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE) return out;

    // Its type and size first, none of its bytes.
    const Reply<xcb_get_property_reply_t> head(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!head) return out;
    if (head->type == utf8 && head->format == 8) {
        out.size = static_cast<std::size_t>(xcb_get_property_value_length(head.get())) + head->bytes_after;
        if (out.size > maxBytes) {
            xcb_delete_property(c, w, property);
            xcb_flush(c);
            out.result = XClipboardRead::kTooLarge;
            return out;
        }
        const Reply<xcb_get_property_reply_t> whole = TakeProperty(c, w, property);
        if (!whole || whole->bytes_after != 0) return out;
        take(WithoutZero(std::string_view(static_cast<const char*>(xcb_get_property_value(whole.get())),
                                          static_cast<std::size_t>(xcb_get_property_value_length(whole.get())))));
        out.result = XClipboardRead::kRead;
        return out;
    }
    if (head->type != incr) return out;

    // In chunks: the owner may name a lower bound of the size (xclip names none), then puts a
    // chunk each time the last one is deleted, and an empty one at the end.
    std::uint32_t named = 0;
    if (head->format == 32 && xcb_get_property_value_length(head.get()) >= 4)
        std::memcpy(&named, xcb_get_property_value(head.get()), 4);
    out.size = named;
    bool keep = named <= maxBytes;
    std::size_t seen = 0;
    Buffer text;
    if (keep) text.reserve(named);
    xcb_delete_property(c, w, property);
    xcb_flush(c);
    for (;;) {
        const Reply<xcb_generic_event_t> changed = WaitFor(c, [w, property](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return p->window == w && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!changed) return {};
        const Reply<xcb_get_property_reply_t> chunk = TakeProperty(c, w, property);
        xcb_flush(c);
        if (!chunk) return {};
        const auto n = static_cast<std::size_t>(xcb_get_property_value_length(chunk.get()));
        if (n == 0) break;
        seen += n;
        if (keep && seen > maxBytes) {
            keep = false;
            text.clear();
        }
        if (keep) text.append(xcb_get_property_value(chunk.get()), n);
    }
    if (!keep) {
        out.size = std::max(out.size, seen);
        out.result = XClipboardRead::kTooLarge;
        return out;
    }
    out.size = seen;
    take(WithoutZero(text.view()));
    out.result = XClipboardRead::kRead;
    return out;
}

}  // namespace marvek
