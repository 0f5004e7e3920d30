#!/usr/bin/env python3
"""Times scipy's counterpart of one of our kernels on the benchmark's own data, for the
benchmark programs' "ratio" (they start this script and read its answer).

    reference_scipy.py label <raw uint8 file> <side> <connectivity> <repetitions>

prints the median time of one run in seconds. label: scipy.ndimage.label of the voxels above 127
of a side^3 volume (x fastest, then y, then z), with face (connectivity 0: its default structure)
or full (1: a 3 x 3 x 3 structure of ones) connectivity; the mask is made before the timing.
scipy runs on one thread. Needs python3-scipy (Debian) or scipy from pip; the benchmarks skip the
comparison when it is missing.
"""
import sys
import time


def main():
    import numpy as np
    from scipy import ndimage

    kind, path, side, connectivity, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    if kind != "label":
        raise SystemExit("unknown kernel " + kind)
    mask = np.fromfile(path, dtype=np.uint8).reshape(side, side, side) > 127
    structure = ndimage.generate_binary_structure(3, 1) if connectivity == 0 else np.ones((3, 3, 3), bool)

    def run():
        return ndimage.label(mask, structure=structure)

    run()
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    times.sort()
    print(times[len(times) // 2])


if __name__ == "__main__":
    main()
