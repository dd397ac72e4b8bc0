// session_bench.cpp - network_session_bench - one sync session against a partner, as the
// program runs it (non-blocking connection, registration, message framing
// and what each message asks of the window) without the window itself:
// connects, registers, sends action 0 and takes messages until the end
// message. Prints "messages N wall S cpu S".
// Usage: network_session_bench ADDRESS [PORT]
#include "partner.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/resource.h>
#include <time.h>

static double cpu_seconds() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

static double wall_seconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    uint32_t addr = inet_addr(argv[1]);
    uint16_t port = argc > 2 ? (uint16_t)atoi(argv[2]) : (uint16_t)PARTNER_PORT;
    std::string record;
    registration_record({}, record);
    PartnerConn conn;
    if (conn.open(addr, port, record) != 0) return perror("socket"), 1;
    long messages = 0;
    double t0 = 0, c0 = 0, progress = 0;
    std::string shown;
    for (;;) {
        pollfd p = {conn.fd(), (short)(POLLIN | (conn.wants_write() ? POLLOUT : 0)), 0};
        if (poll(&p, 1, 10000) <= 0) return fprintf(stderr, "time-out\n"), 1;
        for (;;) {
            PartnerMessage m;
            int why, err;
            PartnerConn::Event ev = conn.step(m, why, err);
            if (ev == PartnerConn::EV_NONE) break;
            if (ev == PartnerConn::EV_FAILED || ev == PartnerConn::EV_CLOSED)
                return fprintf(stderr, "failed %d %d\n", why, err), 1;
            if (ev == PartnerConn::EV_REGISTERED) {
                t0 = wall_seconds();
                c0 = cpu_seconds();
                conn.send_word(CMD_ACTION);
                continue;
            }
            messages++;
            MessageEffect e = message_effect(m.flags);
            if (e.kind == MessageEffect::END) {
                double wall = wall_seconds() - t0, cpu = cpu_seconds() - c0;
                conn.close();
                printf("messages %ld wall %.6f cpu %.6f shown %zu %.1f\n", messages, wall, cpu,
                       shown.size(), progress);
                return 0;
            }
            if (e.tenths >= 0) progress = e.tenths / 10.0;
            if (e.set_text) shown = m.text;
        }
    }
}
