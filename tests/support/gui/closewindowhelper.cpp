// Asks the top-level windows of the X display whose title begins with the
// given text to close, as a window manager's close button does
// (WM_DELETE_WINDOW). Prints how many it asked; exit status 0 when any.
//   ob-close-window TITLE_PREFIX

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Waits for the server's reply. The 0 means the atom is created if it does not exist yet; a failed
// request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

std::string title(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length counts 32-bit units, so at most 1024 * 4 = 4096 bytes are read. A missing
    // property, or one of another type, gives an empty text.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr);
    std::string text;
    if (reply) {
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return text;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ob-close-window TITLE_PREFIX\n");
        // Status 2 stands for wrong usage or no display, apart from 1 for no matching window.
        return 2;
    }
    const std::string prefix = argv[1];
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns a connection object even on failure, so the error shows only here.
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    // The root of the first screen; windows on other screens are not searched.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");

    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    int asked = 0;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            std::string name = title(connection, children[i], netName, utf8);
            // Windows without a UTF-8 title are matched by the older WM_NAME.
            if (name.empty())
                name = title(connection, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            // Compares at most prefix.size() bytes from the start: "Find" matches "Find files" but
            // not "My Find". A title shorter than the prefix fails, and an empty prefix matches
            // every window.
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            xcb_client_message_event_t message = {};
            message.response_type = XCB_CLIENT_MESSAGE;
            // Format 32 makes the data five 32-bit values, of which the first two carry the
            // protocol atom and the time.
            message.format = 32;
            message.window = children[i];
            message.type = protocols;
            message.data.data32[0] = deleteWindow;
            message.data.data32[1] = XCB_CURRENT_TIME;
            // With an empty event mask the server delivers the event to the client that created
            // the window, whatever events it selected.
            xcb_send_event(connection, 0, children[i], XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
            ++asked;
        }
        std::free(tree);
    }
    // Requests are buffered, so they must be sent out before the connection closes.
    xcb_flush(connection);
    xcb_disconnect(connection);
    std::printf("%d\n", asked);
    // Success means that a window was asked, not that it has closed.
    return asked > 0 ? 0 : 1;
}
