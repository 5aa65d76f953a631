#pragma once

#include <xcb/xcb.h>

// The application's connection to the X server, or null where it runs on another platform (the
// offscreen one may offer the X11 interface too, without a connection).
xcb_connection_t* X11Connection();

// The atom of `name`, interned on `connection`; XCB_ATOM_NONE when the server gives none.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);
