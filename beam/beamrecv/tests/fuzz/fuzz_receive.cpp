// fuzz_receive.cpp - libFuzzer target: whatever bytes a peer sends over one connection, the
// server's receive path (the packet checks, OpenOBEX, receive_event and
// parse_put) neither crashes, hangs nor overruns a buffer, and what it
// would store goes under a base name it may store.
#include <orglib/files.h>
#include <orglib/obex_link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

#include "receive.h"

// In place of store.cpp: the fuzzer writes no files.
std::string save_body(const std::string &name, const void *, size_t) {
    if (name.empty() || name != stored_name(name)) abort();
    return name;
}

// The server waits a second after each DISCONNECT; the fuzzer does not.
extern "C" unsigned int sleep(unsigned int) {
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // the server's line per event
    if (!freopen("/dev/null", "w", stdout)) abort();
    return 0;
}

// Reads away the server's answers, so its writes never block.
static void drain(int fd) {
    char buf[4096];
    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) < 0) abort();
    int room = 1 << 20;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    if (write_all(sv[1], data, size) < 0) abort();
    shutdown(sv[1], SHUT_WR); // the peer's end: read as a link that has gone
    obex_t *handle = obex_link_server_init(receive_event);
    if (!handle) abort();
    Connection c;
    current_connection = &c;
    if (obex_link_serve_fd(handle, sv[0]) < 0) abort();
    while (!c.done && obex_link_handle_input(handle, 0) > 0) drain(sv[1]);
    if (c.stored && c.path != STORE_DIR + c.name) abort();
    current_connection = nullptr;
    obex_link_disconnect(handle);
    OBEX_Cleanup(handle);
    close(sv[1]);
    return 0;
}
