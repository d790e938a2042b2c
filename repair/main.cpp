#include "platform/program.h"
#include "vxmend.h"

int main(int argc, char** argv) {
  return vx::run_program(argc, argv, vxmend_main);
}
