// beam_send.h - sending one file to another device as one OBEX PUT.
#pragma once

#include <cstdint>

// Switches IrDA discovery on, sends the file at local under the name
// remote, and switches discovery off again, showing its progress in a
// small status window. Every outcome is shown there and on standard error.
// Returns 0 when the peer accepted the object, -1 otherwise (callers may
// ignore it).
int beam_file(const char *local, const char *remote);

// Beams the stored item of key as "todo.vcs": writes it as a VTODO to a
// fresh temporary file /tmp/plq-to-do-XXXXXX.tod (mode 0600; the suffix
// gives the creator id todo), beams it and deletes it. Returns 0 when the
// peer accepted it, -1 otherwise.
int beam_item(int32_t key);

// Makes beam_file the sender of harbel's beam service (beam_request and
// the beam menu entries).
void beam_install_sender();
