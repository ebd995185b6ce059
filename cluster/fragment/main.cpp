// dTROVv2: the fragment cluster program. No arguments: it works in its working folder.
#include "cluster/fragment/run.h"

int main() { dtrov::RUN_DTROV(); }
