// libFuzzer harness: the CIF reader of the fragment front end on any text. Whatever it appends
// must read back as written; a refused structure leaves the coordinate file untouched.
#include "fragment/cif_in.h"
#include "fuzz/fragment_structure_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzcheck::Bench bench("structure.cif");
    bench.Prepare(data, size);
    trov::fragment::MCIFIN module;
    bench.CheckOutcome(trov::fragment::GRAB_GEOM_AC(module, bench.input, bench.fgd, bench.cor, bench.log, 1));
    return 0;
}
