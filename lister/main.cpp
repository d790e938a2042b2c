#include "platform/program.h"
#include "vxshow.h"

int main(int argc, char** argv) {
  return vx::run_program(argc, argv, vxshow_main);
}
