#pragma once
// Options for sockets that other libraries open (an HTTP server's listening socket).

namespace platform {

// Lets a listening socket take an address whose last connections are still closing
// (a quick restart), but never a port another socket listens on: SO_REUSEADDR alone,
// without SO_REUSEPORT, which would let two servers share a port without an error.
void AllowQuickRebind(int socket);

}  // namespace platform
