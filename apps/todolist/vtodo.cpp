// vtodo.cpp - placeholder until the VTODO mapping lands.
#include "vtodo.h"

void write_vtodo(int32_t, FILE *) {}
void import_vcalendar(const char *) {}
