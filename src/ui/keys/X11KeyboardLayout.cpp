/*
 * Keeps a private XCB connection to the X server and rebuilds an XkbKeyboardLayout whenever the
 * core keyboard's keymap or group changes. Open selects the XKB events before the first load, then
 * attaches a socket notifier that leads into OnServerEvents. That method drains the queue, swaps
 * in a new layout where needed and calls the change handler at most once per batch. The lookups
 * pass straight to the current layout, and give 0 or an empty string while there is none.
 */
#include "ui/keys/X11KeyboardLayout.h"

#include "ui/keys/XkbKeyboardLayout.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdlib>
#include <xcb/xcb.h>
// The XKB protocol header names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace velqor {

namespace {

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// The notifications that tell of another keymap or another group in effect.
constexpr std::uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                  XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
constexpr std::uint16_t kMapParts =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
    XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
// Limits state events to the group, so that pressing Shift or another modifier does not raise one.
constexpr std::uint16_t kGroupParts =
    XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_BASE |
    XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

// The head that every XKB event shares.
struct XkbEventHead {
    std::uint8_t responseType;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceId;
};

} // namespace

// Members are destroyed in reverse order, after the destructor's body: the notifier goes first,
// while its socket is still open, then the keymap and the context, and the connection last.
struct X11KeyboardLayout::Server {
    // The application may end before the layout (a program-wide one): it takes the notifier.
    ~Server() { delete notifier.data(); }

    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection;
    std::unique_ptr<xkb_context, ContextDeleter> context;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap;
    std::int32_t device = -1;
    // All XKB events arrive under this one event code, which the server assigns;
    // XkbEventHead::xkbType tells them apart.
    std::uint8_t firstEvent = 0;
    // The group that the current layout was built from, kept to recognise state events that change
    // nothing.
    xkb_layout_index_t group = 0;
    QPointer<QSocketNotifier> notifier;
};

std::unique_ptr<X11KeyboardLayout> X11KeyboardLayout::Open(const char* display) {
    auto server = std::make_unique<Server>();
    server->connection.reset(xcb_connect(display, nullptr));
    // xcb_connect returns a connection object even on failure, so the error has to be asked for;
    // the object still needs xcb_disconnect, which the deleter does.
    if (xcb_connection_has_error(server->connection.get()) != 0)
        return nullptr;
    xcb_connection_t* connection = server->connection.get();
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                    XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                    &server->firstEvent, nullptr) == 0)
        return nullptr;
    server->device = xkb_x11_get_core_keyboard_device_id(connection);
    server->context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (server->device < 0 || !server->context)
        return nullptr;

    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = kGroupParts;
    details.stateDetails = kGroupParts;
    // The checked form waits for the server's verdict, so a refused selection makes Open fail
    // instead of leaving a layout that never updates. It comes before Reload, so the server
    // already reports changes made while the keymap is being read.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_xkb_select_events_aux_checked(
                        connection, static_cast<xcb_xkb_device_spec_t>(server->device), kEvents, 0,
                        0, kMapParts, kMapParts, &details));
    if (error) {
        std::free(error);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. Moving the pointer leaves
    // the Server at its address, and the raw connection pointer stays valid.
    std::unique_ptr<X11KeyboardLayout> layout(new X11KeyboardLayout(std::move(server)));
    if (!layout->Reload())
        return nullptr;
    Server& s = *layout->server_;
    s.notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read,
                                     QCoreApplication::instance());
    // The raw pointer holds because the layout owns the Server, whose destructor deletes the
    // notifier and with it this connection.
    QObject::connect(s.notifier, &QSocketNotifier::activated,
                     [raw = layout.get()] { raw->OnServerEvents(); });
    return layout;
}

X11KeyboardLayout::X11KeyboardLayout(std::unique_ptr<Server> server)
    : server_(std::move(server)) {}

X11KeyboardLayout::~X11KeyboardLayout() = default;

void X11KeyboardLayout::SetChangeHandler(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
}

// Works on local objects until both the keymap and its state have been read, so a failure leaves
// the previous group, keymap and layout in use.
bool X11KeyboardLayout::Reload() {
    Server& s = *server_;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(xkb_x11_keymap_new_from_device(
        s.context.get(), s.connection.get(), s.device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return false;
    const std::unique_ptr<xkb_state, StateDeleter> state(
        xkb_x11_state_new_from_device(keymap.get(), s.connection.get(), s.device));
    if (!state)
        return false;
    // The effective group combines the base, latched and locked groups.
    s.group = xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    s.keymap = std::move(keymap);
    layout_ = XkbKeyboardLayout::FromKeymap(s.keymap.get(), s.group);
    return layout_ != nullptr;
}

void X11KeyboardLayout::OnServerEvents() {
    Server& s = *server_;
    bool changed = false;
    // Replies read meanwhile may have queued events that the socket no longer shows.
    while (xcb_generic_event_t* event = xcb_poll_for_event(s.connection.get())) {
        const auto* head = reinterpret_cast<const XkbEventHead*>(event);
        // The mask drops the top bit, which marks events sent by another client. Events of other
        // devices are passed over, since the keymap belongs to this one.
        if ((event->response_type & 0x7F) == s.firstEvent && head->deviceId == s.device) {
            if (head->xkbType == XCB_XKB_STATE_NOTIFY) {
                const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
                const auto group = static_cast<xkb_layout_index_t>(state->group);
                // A switch of group needs no round trip to the server: the keymap already holds
                // all its groups, so only the tables are built again.
                if (group != s.group) {
                    s.group = group;
                    layout_ = XkbKeyboardLayout::FromKeymap(s.keymap.get(), group);
                    changed = true;
                }
            } else if (head->xkbType == XCB_XKB_MAP_NOTIFY ||
                       head->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY) {
                // Reload has to stand first: with the operands swapped, an earlier change in the
                // same batch would skip it. A failed reload does not cancel that earlier change.
                changed = Reload() || changed;
            }
        }
        std::free(event);
    }
    // A closed socket keeps reporting itself readable, so an enabled notifier would fire without
    // end.
    if (xcb_connection_has_error(s.connection.get()) != 0 && s.notifier)
        s.notifier->setEnabled(false); // the server is gone: the last layout stays
    // Runs after the queue is empty, so the handler sees the final layout even when several events
    // came together.
    if (changed && onChange_)
        onChange_();
}

std::int32_t X11KeyboardLayout::VirtualKeyToScanCode(std::int32_t virtualKey) const {
    return layout_ ? layout_->VirtualKeyToScanCode(virtualKey) : 0;
}

std::int32_t X11KeyboardLayout::ScanCodeToVirtualKey(std::int32_t scanCode) const {
    return layout_ ? layout_->ScanCodeToVirtualKey(scanCode) : 0;
}

QString X11KeyboardLayout::VirtualKeyText(std::int32_t virtualKey) const {
    return layout_ ? layout_->VirtualKeyText(virtualKey) : QString();
}

} // namespace velqor
