// beam_send.h - sending one file to another device as one OBEX PUT.
#pragma once

// Switches IrDA discovery on, sends the file at local under the name
// remote, and switches discovery off again, showing its progress in a
// small status window. Every outcome is shown there and on standard error.
void beam_file(const char *local, const char *remote);
