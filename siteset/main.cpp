#include "platform/program.h"
#include "vxsite.h"

int main(int argc, char** argv) {
  return vx::run_program(argc, argv, vxsite_main);
}
