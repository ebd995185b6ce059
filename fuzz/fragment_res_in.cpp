// libFuzzer harness: the RES reader of the fragment front end on any text. Whatever it appends
// must read back as written; a refused structure leaves the coordinate file untouched.
#include "fragment/res_in.h"
#include "fuzz/fragment_structure_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzcheck::Bench bench("structure.res");
    bench.Prepare(data, size);
    trov::fragment::MRESIN module;
    bench.CheckOutcome(trov::fragment::RES_IN(module, bench.input, bench.fgd, bench.cor, bench.log));
    return 0;
}
