// trovclus: the pattern cluster program. Usage: trovclus [output folder]
#include "cluster/host/host.h"

int main(int argc, char** argv) { return trovclus::host::RunHost(argc, argv); }
