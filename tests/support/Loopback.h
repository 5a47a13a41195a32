#pragma once

namespace support {

/// Binds the socket `fd` to 127.0.0.1 on a port the system picks, and returns that port.
int BindLoopback(int fd);

}  // namespace support
