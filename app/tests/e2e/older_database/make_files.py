# Writes the scans of the older-database fixture: three samples A, B, C (narrow peaks over a flat
# background, counting noise), each scanned from 5, 5.02 and 5.06 degrees at 0.02 to 40.
# references.par was written from A1.xy, B1.xy and C1.xy (a run's sample database) by the program
# as it was before the processing's anchors were set at x = 0; the run's known-phase lines it gave
# are the test's expectations.
import os
import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
rng = np.random.default_rng(11)
for s in 'ABC':
    pos = rng.uniform(8, 38, 10)
    h = rng.uniform(300, 1400, 10)
    h[0] = 1500
    for k, a in enumerate([5.0, 5.02, 5.06]):
        n = int(round((40 - a) / 0.02)) + 1
        x = np.round(a + 0.02 * np.arange(n), 2)
        mean = 60 + sum(hh * np.exp(-0.5 * ((x - p) / 0.1) ** 2) for p, hh in zip(pos, h))
        c = rng.poisson(mean)
        folder = os.path.join(here, 'references' if k == 0 else 'samples')
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, '%s%d.xy' % (s, k + 1)), 'w') as f:
            for xi, ci in zip(x, c):
                f.write('%.2f %d\n' % (xi, ci))
