// lumo: the command-line companion of the desktop program.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "lumo: no commands yet\n");
  return 1;
}
