// wexel-expand: command-line access to the derive core.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fputs("usage: wexel-expand tokens FILE\n", stderr);
    return 2;
  }
  return 2;
}
