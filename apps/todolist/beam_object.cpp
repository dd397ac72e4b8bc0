// beam_object.cpp - the OBEX client of the beam sender.
#include "beam_object.h"

#include <orglib/clock.h>
#include <orglib/files.h>
#include <orglib/msg.h>
#include <orglib/obex_link.h>
#include <orglib/run.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Seconds between switching discovery on and connecting: the IrDA stack
// needs them to find the peer.
const int DISCOVERY_WAIT_S = 5;

// Each piece of the body fills the room the library reports in the
// packet (the peer's packet size less the framing). Should it report none,
// a piece fits the smallest packet every OBEX peer takes: 255 bytes less 3
// of packet and 3 of header framing.
const int MIN_PIECE = 249;

struct Send_State {
    long long last_event_ms = 0; // the library's last word on the request
    bool request_done = false;
    bool link_error = false;
    int response = 0;
    const std::string *body = nullptr; // the PUT's body while it streams
    size_t sent = 0;
};

Send_State *state_of(obex_t *h) {
    return static_cast<Send_State *>(OBEX_GetUserData(h));
}

// Adds one piece of the body each time the library runs dry. With room for 249 bytes, a body of
// 600 goes as 249, 249 and 102, the last marked as the end. An empty body, or none, sends just an
// empty end piece.
void feed_body(obex_t *h, obex_object_t *obj, Send_State *s) {
    obex_headerdata_t hv;
    size_t left = s->body ? s->body->size() - s->sent : 0;
    int room = OBEX_ObjectGetSpace(h, obj, 0);
    size_t piece = room > 0 ? (size_t)room : MIN_PIECE;
    if (left <= piece) {
        hv.bs = left ? (const uint8_t *)s->body->data() + s->sent : nullptr;
        OBEX_ObjectAddHeader(h, obj, HDR_BODY, hv, (uint32_t)left, OBEX_FL_STREAM_DATAEND);
        s->sent += left;
        // The body is finished; a further call finds nothing left and does not touch the string.
        s->body = nullptr;
        return;
    }
    // Points into the body string itself, so the string must not change or go away while the PUT
    // runs.
    hv.bs = (const uint8_t *)s->body->data() + s->sent;
    OBEX_ObjectAddHeader(h, obj, HDR_BODY, hv, (uint32_t)piece, OBEX_FL_STREAM_DATA);
    s->sent += piece;
}

void link_broken() {
    msg_error("Link broken (this does not have to be an error)!");
}

void beam_event(obex_t *h, obex_object_t *obj, int mode, int event, int command, int response) {
    Send_State *s = state_of(h);
    s->last_event_ms = monotonic_ms();
    switch (event) {
    // The progress dots make one line that the end of the request ends;
    // every other event is a line of its own.
    case OBEX_EV_PROGRESS: fputs(".", stderr); break;
    case OBEX_EV_REQDONE:
        fputs("\n", stderr);
        if (mode == OBEX_MODE_CLIENT) {
            msg_error("client done");
            s->response = response;
            s->request_done = true;
        } else {
            msg_error("server done");
        }
        break;
    case OBEX_EV_LINKERR:
        link_broken();
        s->link_error = true;
        s->request_done = true;
        break;
    case OBEX_EV_PARSEERR:
        // OpenOBEX 1.7 takes any answer to a CONNECT but Success for a
        // parse error and ends the request there; the link goes on
        msg_error("Unknown event!");
        s->request_done = true;
        break;
    case OBEX_EV_STREAMEMPTY: feed_body(h, obj, s); break;
    case OBEX_EV_REQHINT: msg_error("OBEX_EV_REQHINT"); break;
    case OBEX_EV_REQ: msg_error("server request"); break;
    case OBEX_EV_REQCHECK:
    case OBEX_EV_ACCEPTHINT:
    case OBEX_EV_CONTINUE: break; // newer than the peers this was made for
    default: msg_error("Unknown event!"); break;
    }
    (void)command;
}

// Submits object and handles input until it is done, the link fails or
// the deadline passes. A packet goes out, or its answer comes in, within
// OBEX_LINK_IDLE_S of the one before (the library tells each), or the link
// counts as broken: a peer that takes nothing, or answers nothing, holds
// the sender no longer. Returns the response code, or -1.
int obex_request(obex_t *h, obex_object_t *obj, time_t deadline) {
    Send_State *s = state_of(h);
    s->request_done = false;
    s->link_error = false;
    s->response = 0;
    s->last_event_ms = monotonic_ms();
    if (OBEX_Request(h, obj) < 0) {
        OBEX_ObjectDelete(h, obj);
        return -1;
    }
    while (!s->request_done) {
        bool stalled = monotonic_ms() - s->last_event_ms >= OBEX_LINK_IDLE_S * 1000LL;
        if (stalled || time(nullptr) >= deadline) {
            msg_error("Beam timed out");
            OBEX_CancelRequest(h, 0);
            if (!s->link_error) link_broken();
            return -1;
        }
        if (obex_link_handle_input(h, 1) < 0 && errno != EINTR) {
            // a parse error that ended the request fails the input too
            if (!s->request_done) {
                s->link_error = true;
                link_broken();
            }
            break;
        }
    }
    s->request_done = false;
    return s->link_error ? -1 : s->response;
}

// Fills body for the caller, who streams it after this returns. Null means that the file could not
// be read, the name did not fit or the library gave no object.
obex_object_t *make_put_object(obex_t *h, const char *local, const char *remote,
                               std::string *body) {
    if (read_whole_file(local, body) < 0) return nullptr;
    Creator_Id c = creator_for_path(local);
    if (c.line) fputs(c.line, stdout);
    // Two bytes for each character and two for the terminator.
    uint8_t name[2 * MAX_REMOTE_NAME + 2];
    int name_len = obex_unicode_name(remote, name, sizeof name);
    // The length header has 32 bits, so a larger body could not be announced.
    if (name_len < 0 || body->size() > UINT32_MAX) return nullptr;
    obex_object_t *obj = OBEX_ObjectNew(h, OBEX_CMD_PUT);
    if (!obj) return nullptr;
    // A union: each header sets the member it needs just before it is added, overwriting the one
    // before.
    obex_headerdata_t hv;
    hv.bs = name;
    OBEX_ObjectAddHeader(h, obj, HDR_NAME, hv, (uint32_t)name_len, 0);
    hv.bq4 = (uint32_t)body->size();
    OBEX_ObjectAddHeader(h, obj, HDR_LENGTH, hv, 4, 0);
    hv.bq4 = c.id;
    OBEX_ObjectAddHeader(h, obj, HDR_CREATOR_ID, hv, 4, 0);
    // streamed: the last piece goes as End-of-Body, which every receiver
    // takes as the end of the object
    hv.bs = nullptr;
    OBEX_ObjectAddHeader(h, obj, HDR_BODY, hv, 0, OBEX_FL_STREAM_START);
    return obj;
}

// Sleeps the whole of seconds, resumed after a signal.
void pause_for(int seconds) {
    // nanosleep writes the time still to go back into left, so a signal does not start the wait
    // afresh.
    struct timespec left = {seconds, 0};
    while (nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
}

void say(beam_status status, void *data, const char *label) {
    // The status callback is optional.
    if (status) status(label, data);
}

} // namespace

Creator_Id creator_for_path(const char *path) {
    static const struct {
        const char *ext;
        Creator_Id c;
    } table[] = {
        {"vcf", {0x61646472, "This is a Address Book file\n"}},
        {"vcs", {0x64617465, "This is a Date Book file\n"}},
        {"tod", {0x746F646F, "This is a todo file\n"}},
        {"txt", {0x6D656D6F, "This is a Memo pad file\n"}},
        {"prc", {0x6C6E6368, "This is a Pilot resource file\n"}},
    };
    const char *dot = strchr(path, '.');
    // No extension means a memo, the same id as "txt", but without a line to print;
    // make_put_object checks for that null.
    if (!dot) return {0x6D656D6F, nullptr};
    for (const auto &row : table)
        if (strcmp(dot + 1, row.ext) == 0) return row.c;
    return {0x6D656D6F, "Unknown file type, defaulting to MEMO\n"};
}

// The size is read only to be printed; the contents come from read_file, whose result is returned.
// A negative value means failure.
int read_whole_file(const char *path, std::string *data) {
    struct stat st;
    if (stat(path, &st) < 0) return -1;
    printf("name=%s, size=%d\n", path, (int)st.st_size);
    fflush(stdout);
    return read_file(path, *data);
}

int run_beamscan(const char *value, bool report) {
    const char *argv[] = {"beamscan", value, nullptr};
    StartHow how;
    how.search_path = true;
    if (report) how.exec_failed = "execvp";
    int status = run_program("beamscan", argv, how);
    return status < 0 ? 1 << 8 : status; // not started: as one that exits 1
}

int beam_transfer(const char *local, const char *remote, beam_status status, void *data) {
    Send_State state;
    obex_t *h = obex_link_init(beam_event);
    if (!h) {
        msg_error("Couldn't make the OBEX instance");
        return -1;
    }
    OBEX_SetUserData(h, &state);
    msg_error("Connecting");
    say(status, data, "Connecting");

    int st = run_beamscan("1", true);
    if (st != 0) {
        say(status, data, "Error turning on discovery");
        msg_error("Error execvping beamscan: %i", st);
        pause_for(1);
        OBEX_Cleanup(h);
        return -1;
    }
    pause_for(DISCOVERY_WAIT_S);

    int result = -1;
    struct stat fst;
    off_t size = stat(local, &fst) == 0 ? fst.st_size : 0;
    time_t deadline = time(nullptr) + 30 + size / 1024;
    if (obex_link_connect(h) < 0) {
        msg_error("Couldnt' connect");
        say(status, data, "Couldn't connect");
        pause_for(1);
    } else {
        say(status, data, "Sending");
        obex_object_t *obj = OBEX_ObjectNew(h, OBEX_CMD_CONNECT);
        int rsp = obj ? obex_request(h, obj, deadline) : -1;
        std::string body;
        obj = nullptr;
        // a refused CONNECT still gets the PUT: its response decides nothing
        if (rsp >= 0 && rsp != OBEX_RSP_SUCCESS) msg_error("Peer refused the connection");
        if (rsp < 0) {
            // the link has gone or the deadline passed, told already
        } else if (!(obj = make_put_object(h, local, remote, &body))) {
            msg_error("Error making OBEX object from file.");
        } else {
            state.body = &body;
            state.sent = 0;
            rsp = obex_request(h, obj, deadline);
            state.body = nullptr;
            if (rsp == OBEX_RSP_SUCCESS)
                result = 0;
            else if (rsp > 0)
                msg_error("Peer refused the object: %s", OBEX_ResponseToString(rsp));
            if (rsp >= 0) {
                obj = OBEX_ObjectNew(h, OBEX_CMD_DISCONNECT);
                if (obj) obex_request(h, obj, deadline);
            }
        }
        if (result != 0) {
            say(status, data, "Couldn't send");
            pause_for(1);
        }
        obex_link_disconnect(h);
    }

    if (run_beamscan("0", false) != 0) msg_error("Error execvping beamscan");
    OBEX_Cleanup(h);
    return result;
}
