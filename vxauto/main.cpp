/*
 * Passes the command line to vxauto_main and returns its status.
 */
#include "vxauto.h"

int main(int argc, char** argv) {
  return vxauto_main(argc, argv);
}
