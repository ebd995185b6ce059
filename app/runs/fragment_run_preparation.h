#pragma once
// The preparation of numeric and fragment runs lives with the fragment results; the run stages
// include it from here.
#include "app/results/fragment_prep/fragment_run_preparation.h"
