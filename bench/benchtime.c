/* benchtime.c - times whole processes for the benchmarks, every side the same
 * way: fork, exec, wait, on the monotonic clock, the sides taking turns run
 * by run so that the machine's load falls on all of them alike.
 *
 * Usage: benchtime RUNS SIDE [:: SIDE]...
 *   SIDE: [-i IN] [-o OUT] [-e ERR] [-v N=V] [-b BEFORE] [-a ACK] [-k] PROGRAM [ARG]...
 *   -i IN      standard input from IN (default /dev/null)
 *   -o OUT     standard output to OUT, truncated at every run (default
 *              /dev/null)
 *   -e ERR     standard error to ERR (default: benchtime's own)
 *   -v N=V     the environment variable N set to V (more than one may be given)
 *   -b BEFORE  a shell command run before every run of the side, untimed
 *   -a ACK     after the process ends, the run lasts until a line arrives
 *              on ACK (a FIFO), which the side's other end writes when the
 *              work is done
 *   -k         a failing exit status is no error
 * One untimed run of every side comes first (caches, the ACK peer's own
 * start). Then, for each side in order, one line:
 *   <wall min ns> <wall median ns> <cpu min ns> <cpu median ns> <max RSS KiB>
 * where cpu is the process's user + system time (with its children).
 * Exits 1 when a side cannot run or fails.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    const char *in, *out, *err, *before, *ack;
    int any_status;
    char **argv;
    char *env[8];
    int n_env;
    int ack_fd;
    long long *wall, *cpu;
    long rss;
} Side;

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int cmp_ll(const void *a, const void *b) {
    long long x = *(const long long *)a, y = *(const long long *)b;
    return x < y ? -1 : x > y;
}

static long long median(long long *v, int n) {
    qsort(v, n, sizeof *v, cmp_ll);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

static void open_onto(const char *path, int flags, int fd) {
    int f = open(path, flags, 0644);
    if (f < 0) {
        fprintf(stderr, "benchtime: %s: %s\n", path, strerror(errno));
        _exit(127);
    }
    if (f != fd) {
        dup2(f, fd);
        close(f);
    }
}

/* Reads up to and with a newline from fd. */
static int await_line(int fd) {
    char c;
    for (;;) {
        ssize_t r = read(fd, &c, 1);
        if (r == 1 && c == '\n') return 0;
        if (r == 0 || (r < 0 && errno != EINTR)) return -1;
    }
}

/* One run of s; stores its times at index i unless i < 0. */
static int run(Side *s, int i) {
    if (s->before) {
        int st = system(s->before);
        if (st != 0) {
            fprintf(stderr, "benchtime: before-command failed: %s\n", s->before);
            return -1;
        }
    }
    long long t0 = now_ns();
    pid_t pid = fork();
    if (pid < 0) return perror("benchtime: fork"), -1;
    if (pid == 0) {
        open_onto(s->in ? s->in : "/dev/null", O_RDONLY, 0);
        open_onto(s->out ? s->out : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 1);
        if (s->err) open_onto(s->err, O_WRONLY | O_CREAT | O_TRUNC, 2);
        for (int e = 0; e < s->n_env; e++) putenv(s->env[e]);
        execvp(s->argv[0], s->argv);
        fprintf(stderr, "benchtime: %s: %s\n", s->argv[0], strerror(errno));
        _exit(127);
    }
    int status;
    struct rusage ru;
    while (wait4(pid, &status, 0, &ru) < 0)
        if (errno != EINTR) return perror("benchtime: wait4"), -1;
    if (s->ack_fd >= 0 && await_line(s->ack_fd) != 0) {
        fprintf(stderr, "benchtime: no acknowledgement on %s\n", s->ack);
        return -1;
    }
    long long t1 = now_ns();
    if (!s->any_status && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        fprintf(stderr, "benchtime: %s failed (status %d)\n", s->argv[0], status);
        return -1;
    }
    if (i >= 0) {
        s->wall[i] = t1 - t0;
        s->cpu[i] = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000000LL +
                    (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1000LL;
        if (ru.ru_maxrss > s->rss) s->rss = ru.ru_maxrss;
    }
    return 0;
}

static int usage(void) {
    fprintf(stderr, "usage: benchtime RUNS [-i IN] [-o OUT] [-e ERR] [-v N=V] [-b BEFORE] "
                    "[-a ACK] [-k] PROGRAM [ARG]... [:: SIDE]...\n");
    return 2;
}

int main(int argc, char **argv) {
    if (argc < 3) return usage();
    int runs = atoi(argv[1]);
    if (runs < 1) return usage();
    Side sides[16];
    int n = 0;
    for (int a = 2; a < argc;) {
        if (n == 16) return usage();
        Side *s = &sides[n++];
        memset(s, 0, sizeof *s);
        s->ack_fd = -1;
        for (; a < argc && argv[a][0] == '-'; a++) {
            const char *o = argv[a];
            if (!strcmp(o, "-k")) {
                s->any_status = 1;
                continue;
            }
            if (a + 1 >= argc) return usage();
            const char *v = argv[++a];
            if (!strcmp(o, "-i"))
                s->in = v;
            else if (!strcmp(o, "-o"))
                s->out = v;
            else if (!strcmp(o, "-e"))
                s->err = v;
            else if (!strcmp(o, "-v") && strchr(v, '=') && s->n_env < 8)
                s->env[s->n_env++] = (char *)v;
            else if (!strcmp(o, "-b"))
                s->before = v;
            else if (!strcmp(o, "-a"))
                s->ack = v;
            else
                return usage();
        }
        if (a >= argc || !strcmp(argv[a], "::")) return usage();
        s->argv = &argv[a];
        while (a < argc && strcmp(argv[a], "::")) a++;
        if (a < argc) argv[a++] = NULL; /* ends this side's argv */
        /* Read and write, so that the FIFO never sees end-of-file. */
        if (s->ack && (s->ack_fd = open(s->ack, O_RDWR | O_CLOEXEC)) < 0) {
            fprintf(stderr, "benchtime: %s: %s\n", s->ack, strerror(errno));
            return 1;
        }
        s->wall = calloc(runs, sizeof *s->wall);
        s->cpu = calloc(runs, sizeof *s->cpu);
        if (!s->wall || !s->cpu) return 1;
    }
    for (int k = 0; k < n; k++)
        if (run(&sides[k], -1) != 0) return 1;
    for (int i = 0; i < runs; i++)
        for (int k = 0; k < n; k++)
            if (run(&sides[k], i) != 0) return 1;
    for (int k = 0; k < n; k++) {
        Side *s = &sides[k];
        long long wmed = median(s->wall, runs), cmed = median(s->cpu, runs);
        printf("%lld %lld %lld %lld %ld\n", s->wall[0], wmed, s->cpu[0], cmed, s->rss);
    }
    return 0;
}
