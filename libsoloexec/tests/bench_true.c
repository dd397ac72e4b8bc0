/* soloexec_bench_true - the least a started program can be: the benchmark
 * times starting it beside a hand-over through the soloexec tool, which is
 * a C program linked the same way. */
int main(void) {
    return 0;
}
