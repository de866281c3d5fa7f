// Stand-in for the launcher's companion program (pel1.pgm, and pel2.pgm under the 'm' switch).
// The loggers run it at start, around every excursion from their screen and at quit, and wait
// for it; it has nothing to do on this platform.
int main() {
  return 0;
}
