#include "platform/program.h"
#include "varnox.h"

int main(int argc, char** argv) {
  return vx::run_program(argc, argv, varnox_main, {.graphics = true});
}
