/* execling.cpp - double fork, so started programs belong to init. */
#include "execling.h"

#include <orglib/run.h>
#include <string>

int execling(const char *path, const char *first, const char *second) {
    const char *argv[] = {path, first, first ? second : nullptr, nullptr};
    std::string failed = std::string("execling ") + path;
    StartHow how;
    how.exec_failed = failed.c_str();
    return start_detached(path, argv, how);
}
