// libFuzzer harness: one run of the fragment cluster program in a folder made from the input
// (control file, data matrix, additional structures, variables matrix and labels). Every run
// must end, and end by deleting the control file, which releases the main program's wait.
#include "cluster/fragment/run.h"
#include "fuzz/dtrov_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzcheck::Folder folder;
    folder.LayOut(data, size, {"generate_matrix.dat", "clustering.dat", "new_data.dat", "variables.dat", "labels.dat"});
    const bool control = fuzzcheck::fs::exists("clustering.dat");
    {
        auto run = std::make_unique<dtrov::RunState>();
        run->E.StartWaitSeconds = 0;
        dtrov::RunDtrov(*run);
    }
    fuzzcheck::fs::current_path(folder.dir);
    TROV_FUZZ_CHECK(!control || !fuzzcheck::fs::exists("clustering.dat"), "the control file is deleted at the end");
    return 0;
}
