/*
 * Sets SO_REUSEADDR on an already open socket descriptor.
 */
#include "platform/SocketOptions.h"

#include <sys/socket.h>

namespace platform {

void AllowQuickRebind(int socket) {
  const int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

}  // namespace platform
