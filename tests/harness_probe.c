/* harness_probe.c - prints "probe" when it runs: private_ns_test.sh checks that a build
   output stays reachable in the private /tmp. */
#include <stdio.h>

int main(void) {
    puts("probe");
    return 0;
}
