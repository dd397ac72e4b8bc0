// asyncsocket.h - a small TCP client connection: non-blocking connect, a
// line reader built on select, and output queued in a growable buffer that
// goes out paced, a chunk at a time.
#pragma once

#include <cstdint>
#include <ctime>
#include <netinet/in.h>

// Waits us microseconds (a select on no descriptors).
void micro_sleep(long us);

// The first place within the first n bytes of buffer where text begins, or
// NULL. Each NUL byte it passes over as a possible start becomes a newline.
char *find_text(char *buffer, const char *text, int n);

// A growable byte buffer. The data has room for capacity + 1 bytes after
// init and capacity + 2 after a growth.
struct asyncbuffer {
    char *data = nullptr;
    int length = 0;
    int capacity = 0;

    ~asyncbuffer();
    // Allocates capacity + 1 bytes; length 0.
    void init(int cap);
    // Appends n bytes (nothing for n <= 0), growing to twice the capacity
    // or to length + n + 100 when that is more; a growth prints
    // "asyncbuffer: grow (old,new)\n" on standard output.
    void append(const void *bytes, int n);
    void append_text(const char *text);
    void append_format(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void push_byte(uint8_t b);
    void push_u16(uint16_t v); // most significant byte first
    void push_u32(uint32_t v);
    // n zero bytes, grown as append grows, without the message.
    void append_zeros(int n);
    // Drops the first n bytes (all of them when n >= length).
    void consume(int n);
    // Releases the data alone.
    void release();
};

// Results of read_line and take_line.
enum {
    AS_LINE = 1,    // a line (raw mode: a count of bytes) was handed out
    AS_NOTHING = 0, // nothing yet, time-out, connect under way or just done
    AS_CLOSED = -1, // closed and nothing held
    AS_FULL = -2,   // 4093 bytes or more held
    AS_CONNECT_TIMEOUT = -4,
    AS_ERROR = -5,     // receive/send error, idle rule, peer closed mid-line
    AS_EXCEPTION = -6, // out-of-band data pending
};

class asyncsocket {
  public:
    enum { RAW = 0x40 };

    int state = 0; // 0 closed, 1 connected, -1 connect under way
    int sock = -1;
    uint32_t mode = 0;
    char host[16] = "";
    struct sockaddr_in peer = {};
    time_t started = 0;
    char received[8192 + 1];
    int count = 0;
    short reading = 1;
    asyncbuffer output;
    int sent_total = 0;
    int idle_check;
    int chunk = 512;
    int delay = 500; // microseconds
    int accepted = 0;
    // The peer ended its side of the connection.
    bool peer_closed = false;
    // Bytes of the last line handed out, its line end and any NULs in it
    // counted.
    int line_length = 0;

    // no_idle_check 0 turns the idle rule of read_line on.
    explicit asyncsocket(int no_idle_check);
    ~asyncsocket();
    asyncsocket(const asyncsocket &) = delete;
    asyncsocket &operator=(const asyncsocket &) = delete;

    // Starts connecting to host:port. Returns 0 (state 1 connected, -1
    // under way, 0 when no socket could be made) or -1 when the name is not
    // found or the connect failed at once (state 0).
    int connect_to(const char *host, int port);
    // Waits up to seconds + microseconds for one line, and meanwhile sends
    // queued output. extra > 0 is one more descriptor to wait on. Returns
    // one of the AS_ codes; a line is NUL-ended in out (size bytes), and
    // line_length says how long it is (a NUL received is kept in it).
    int read_line(char *out, int size, int seconds, int microseconds, int extra);
    // Hands out one held line (receiving up to 256 bytes first).
    int take_line(char *out, int size);
    // Queues text and, when now > 0, sends what is queued at once.
    void send_text(const char *text, int now);
    void send_format(int now, const char *format, ...) __attribute__((format(printf, 3, 4)));
    void close_socket();

    // read_line with no wait beyond the pacing delay.
    int read_quick(char *out, int size);
    // select's result for readability within seconds (+100 us).
    int wait_readable(int seconds);
    // The paced chunked send.
    void send_queued(const void *data, int length);
    // Takes one connection from listener if one is waiting (else sleeps a
    // second). Returns the accepted descriptor or -1.
    int accept_wait(int listener);
    // Accepts until a connection comes; the host text is "127.0.0.1".
    int accept_local(int listener);
    // Takes over an accepted descriptor from 1 to 254.
    void adopt(int fd);
    int pending_output() const { return output.length; }
    unsigned connection_id() const;
    uint32_t peer_ipv4() const { return ntohl(peer.sin_addr.s_addr); }
    void reading_off() { reading = 0; }
    void reading_on() { reading = 1; }

  private:
    void take_over(int fd, const char *text);
    int send_some(const char *data, int n);
};
