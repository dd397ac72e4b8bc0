/* bench_true.c - soloexec_bench_true - the least a started program can be: the benchmark
 * times starting it, linked dynamically and statically, beside a hand-over
 * through the soloexec tool. */
int main(void) {
    return 0;
}
