#include "platform/program.h"
#include "synth.h"

int main(int argc, char** argv) {
  return vx::run_program(argc, argv, vxsynth_main);
}
